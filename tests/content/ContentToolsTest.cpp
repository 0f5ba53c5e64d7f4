// The BASIC tokeniser against the C64's stored form, and the keystroke script as the show and
// the emulator read it.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "tools/basictok/BasicTokenizer.h"
#include "tools/eventsgen/KeyScript.h"

namespace {

TEST(BasicTokenizerTest, LinesBecomeTheirStoredBytes) {
  struct Case {
    const char* Line;
    std::vector<uint8_t> Bytes;
  };
  // The pairs show where the rules differ. "goto" is one token but "go to" is two with the space
  // kept, and "print#" has a token of its own that includes the #. After rem the rest of the line
  // stays text, after data only up to the colon. Byte 0x93 is the clear-screen code inside quotes
  // and LOAD outside.
  const Case cases[] = {
      {"print\"hi\"", {0x99, '"', 'H', 'I', '"'}},
      {"fori=1to10step2:next", {0x81, 'I', 0xB2, '1', 0xA4, '1', '0', 0xA9, '2', ':', 0x82}},
      {"goto10:go to 20", {0x89, '1', '0', ':', 0xCB, ' ', 0xA4, ' ', '2', '0'}},
      {"print#1,a$:input#1,b", {0x98, '1', ',', 'A', '$', ':', 0x84, '1', ',', 'B'}},
      {"rem print this", {0x8F, ' ', 'P', 'R', 'I', 'N', 'T', ' ', 'T', 'H', 'I', 'S'}},
      {"data print,1:print", {0x83, ' ', 'P', 'R', 'I', 'N', 'T', ',', '1', ':', 0x99}},
      {"a=peek(53280)and15", {'A', 0xB2, 0xC2, '(', '5', '3', '2', '8', '0', ')', 0xAF, '1', '5'}},
      {"print\"{clr}{rvs on}{$41}\"chr$(13)", {0x99, '"', 0x93, 0x12, 0x41, '"', 0xC7, '(', '1', '3', ')'}},
      {"sys4096", {0x9E, '4', '0', '9', '6'}},
      {"load\"$\",8", {0x93, '"', '$', '"', ',', '8'}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    std::string error;
    ASSERT_TRUE(basictok::CrunchLine(c.Line, out, error)) << c.Line << ": " << error;
    EXPECT_EQ(out, c.Bytes) << c.Line;
  }
}

TEST(BasicTokenizerTest, ProgramIsLinkedFrom0801) {
  std::vector<uint8_t> prg;
  std::string error;
  ASSERT_TRUE(basictok::TokenizeProgram("10 print\n20 end\n", 0x0801, prg, error)) << error;
  // After the load address, each line is a link to the next one, its number, its text and a zero.
  // Both lines take 6 bytes, so the links are 0x0801 + 6 = 0x0807 and 0x080D, where a zero link
  // ends the program.
  const std::vector<uint8_t> expected = {0x01, 0x08, 0x07, 0x08, 10,   0, 0x99, 0,
                                         0x0D, 0x08, 20,   0,    0x80, 0, 0,    0};
  EXPECT_EQ(prg, expected);
  EXPECT_FALSE(basictok::TokenizeProgram("20 print\n10 end\n", 0x0801, prg, error));
  // The message counts lines of the source text; it does not quote the BASIC line number.
  EXPECT_EQ(error, "line 2: line numbers must rise");
  EXPECT_FALSE(basictok::TokenizeProgram("print\n", 0x0801, prg, error));
  EXPECT_FALSE(basictok::TokenizeProgram("10 print\"{bogus}\"\n", 0x0801, prg, error));
  EXPECT_EQ(error, "line 1: unknown control code {bogus}");
}

TEST(KeyScriptTest, KeysBecomeRealKeyboardMessages) {
  std::vector<eventsgen::KeyRecord> records;
  std::string error;
  ASSERT_TRUE(eventsgen::CompileKeyScript("1.0 SHIFT+2 CRSR-UP\n3 HOLD:CRSR-RIGHT:1.0\n", records, error))
      << error;
  // Four records for SHIFT+2, two for CRSR-UP and at least a press and a release for the held key.
  // This is an ASSERT because the fixed indexes below depend on it.
  ASSERT_GE(records.size(), 8u);
  // Shift goes down first and comes up last; the 2 key carries its scan code 0x03.
  EXPECT_EQ(records[0].WParam, 0x10);
  EXPECT_EQ(records[1].Msg, 256);
  EXPECT_EQ(records[1].WParam, '2');
  // The low word is the repeat count, 1, and bits 16-23 hold the scan code.
  EXPECT_EQ(records[1].LParam, 0x00030001);
  EXPECT_EQ(static_cast<uint32_t>(records[2].LParam), 0xC0030001u);  // key up: previous state and transition
  EXPECT_EQ(records[3].WParam, 0x10);
  // The cursor key is an extended key.
  EXPECT_EQ(records[4].WParam, 0x26);
  // Bit 24 marks the extended key, 0x48 is its scan code and the low word is again a count of 1.
  EXPECT_EQ(records[4].LParam, 0x01480001);
  // Held: one press, repeats marked as such, one release.
  size_t repeats = 0;
  for (size_t i = 6; i + 1 < records.size(); ++i) {
    EXPECT_EQ(records[i].Msg, 256);
    // Bit 30 says that the key was already down, which sets a repeat apart from the first press.
    repeats += (records[i].LParam >> 30) & 1;
  }
  // The 8 others are the six records before the hold, its first press and its release; everything
  // between those two must be a repeat.
  EXPECT_EQ(repeats, records.size() - 8);
  EXPECT_EQ(records.back().Msg, 257);

  const std::pair<const char*, const char*> bad[] = {
      {"1 FOO", "line 1: unknown key 'FOO'"},
      {"2 A\n1 B", "line 2: time 1 lies before the keys already typed"},
      {"x A", "line 1: 'x' is not a time in seconds"}};
  for (const auto& [text, message] : bad) {
    EXPECT_FALSE(eventsgen::CompileKeyScript(text, records, error)) << text;
    EXPECT_EQ(error, message);
  }
}

TEST(KeyScriptTest, ShippedScriptIsWellFormed) {
  std::ifstream in(SHOW_EVENTS_FILE, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(bytes.empty());
  // A record is 21 bytes: an 8-byte time, three 4-byte integers and one closing byte.
  ASSERT_EQ(bytes.size() % 21, 0u);
  double previous = 0;
  std::map<int32_t, int32_t> down;  // key -> presses not yet released
  for (size_t at = 0; at < bytes.size(); at += 21) {
    double time;
    int32_t msg, lParam, wParam;
    // Copied rather than cast, because records follow each other without padding: the second
    // begins at offset 21, which is not aligned for a double.
    std::memcpy(&time, &bytes[at], 8);
    std::memcpy(&msg, &bytes[at + 8], 4);
    std::memcpy(&lParam, &bytes[at + 12], 4);
    std::memcpy(&wParam, &bytes[at + 16], 4);
    EXPECT_EQ(bytes[at + 20], 1);
    // Equal times are allowed; only going backwards is an error.
    EXPECT_GE(time, previous);
    previous = time;
    ASSERT_TRUE(msg == 256 || msg == 257);
    const bool repeat = msg == 256 && (lParam >> 30 & 1);
    // Repeats are left out, so a held key counts as one press and needs one release.
    if (msg == 256 && !repeat) ++down[wParam];
    if (msg == 257) {
      // Exactly 1 also catches a key pressed twice before its release. A key never seen before
      // starts at 0 in the map and fails as well.
      EXPECT_EQ(down[wParam], 1) << "key " << wParam << " released without a press";
      --down[wParam];
    }
  }
  for (const auto& [key, count] : down) EXPECT_EQ(count, 0) << "key " << key << " never released";
  // After the loop, previous holds the time of the last record, which is the length of the whole
  // script.
  EXPECT_LT(previous, 60.0) << "the story is told before the show hands over";
}

}  // namespace
