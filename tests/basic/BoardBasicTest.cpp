// BASIC with the project's KERNAL on the whole machine: what the user sees on screen.
#include <gtest/gtest.h>

#include "BoardMachine.h"

#include <utility>
#include <vector>

namespace basic::test {
namespace {

TEST(BoardBasic, BootShowsBytesFreeAndReady) {
  BoardMachine m;
  std::string screen = m.Screen();
  EXPECT_NE(screen.find("\n 38911 BASIC BYTES FREE\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("\nREADY.\n"), std::string::npos) << screen;
}

TEST(BoardBasic, ProgramTypedListedAndRun) {
  BoardMachine m;
  m.Type("\x93");  // clear the screen
  m.Enter("10 FOR I=1 TO 3");
  m.Enter("20 PRINT \"HI\";I");
  m.Enter("30 NEXT");
  m.Enter("LIST");
  m.Enter("RUN");
  std::string screen = m.Screen();
  EXPECT_NE(screen.find("LIST\n10 FOR I=1 TO 3\n20 PRINT \"HI\";I\n30 NEXT\nREADY.\n"), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("RUN\nHI 1\nHI 2\nHI 3\nREADY.\n"), std::string::npos) << screen;
}

// The cursor moved onto a listed line, the line typed over and RETURN: the new line
// replaces the old one, as the show's script relies on.
TEST(BoardBasic, EditingAListedLineReplacesIt) {
  BoardMachine m;
  m.Type("\x93");
  m.Enter("10 PRINT \"OLD\"");
  m.Enter("LIST");
  // up: READY., then the listed line; overtype the text
  m.Type("\x91\x91\x1d\x1d\x1d\x1d\x1d\x1d\x1d\x1d\x1d\x1dNEW\"\r");
  m.RunFrames(30);
  m.Type("\x93");
  m.Enter("LIST");
  m.Enter("RUN");
  std::string screen = m.Screen();
  EXPECT_NE(screen.find("LIST\n10 PRINT \"NEW\"\nREADY.\nRUN\nNEW\nREADY."), std::string::npos) << screen;
}

TEST(BoardBasic, LoadFromAMissingDriveReportsIt) {
  BoardMachine m;
  m.Type("\x93");
  m.Enter("LOAD\"$\",8", 200);
  std::string screen = m.Screen();
  EXPECT_NE(screen.find("?DEVICE NOT PRESENT  ERROR\nREADY."), std::string::npos) << screen;
}

TEST(BoardBasic, SysRunsMachineCodeAndReturns) {
  BoardMachine m;
  m.Type("\x93");
  // LDA #42: STA 830: RTS at 828
  m.Enter("POKE 828,169:POKE 829,42:POKE 830,141:POKE 831,62:POKE 832,3:POKE 833,96");
  m.Enter("SYS 828:PRINT PEEK(830)");
  std::string screen = m.Screen();
  EXPECT_NE(screen.find("\n 42\nREADY."), std::string::npos) << screen;
}

// A tokenized BASIC program for `address`: each line's number and bytes.
std::vector<uint8_t> Program(uint16_t address, const std::vector<std::pair<int, std::string>>& lines) {
  std::vector<uint8_t> file{static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8)};
  for (const auto& [number, text] : lines) {
    uint16_t next = static_cast<uint16_t>(address + 4 + text.size() + 1);
    file.insert(file.end(), {static_cast<uint8_t>(next), static_cast<uint8_t>(next >> 8),
                             static_cast<uint8_t>(number), static_cast<uint8_t>(number >> 8)});
    file.insert(file.end(), text.begin(), text.end());
    file.push_back(0);
    address = next;
  }
  file.insert(file.end(), {0, 0});
  return file;
}

// The show's script: the directory loaded and listed, the cursor moved onto a listed
// file, LOAD typed over its line (abbreviated), the program run.
TEST(BoardBasic, DirectoryListedAndAFileLoadedFromItsLine) {
  BoardMachine m;
  m.Drive = std::make_unique<kernaltest::FakeDrive>(8);
  m.Drive->Files["$"] = Program(
      0x0401,
      {{0, "\x12\"SHOW DISK       \" 01 2A"}, {3, "   \"INTRO\"            PRG"}, {660, "BLOCKS FREE."}});
  m.Drive->Files["INTRO"] = Program(0x0801, {{10, "\x99\"HELLO FROM INTRO\""}});
  m.Type("\x93");
  m.Enter("LOAD\"$\",8", 100);
  m.Enter("LIST", 60);
  std::string screen = m.Screen();
  ASSERT_NE(screen.find("\n3    \"INTRO\"            PRG\n660 BLOCKS FREE.\nREADY.\n"), std::string::npos)
      << screen;
  // up onto the INTRO line: READY. and BLOCKS FREE. are below it
  m.Type("\x91\x91\x91L\xCF");
  m.Type(std::string(15, '\x1d') + ",8,1\r");
  m.RunFrames(100);
  m.Enter("RUN", 60);
  screen = m.Screen();
  EXPECT_NE(screen.find("SEARCHING FOR INTRO"), std::string::npos) << screen;
  EXPECT_NE(screen.find("RUN\nHELLO FROM INTRO\nREADY.\n"), std::string::npos) << screen;
}

// In a program, LOAD brings in the next program and starts it, variables kept.
TEST(BoardBasic, LoadInAProgramChainsToTheLoadedOne) {
  BoardMachine m;
  m.Drive = std::make_unique<kernaltest::FakeDrive>(8);
  m.Drive->Files["NEXT"] = Program(0x0801, {{10, "\x99\"NEXT\";A"}});
  m.Type("\x93");
  m.Enter("10 A=7:LOAD\"NEXT\",8");
  m.Enter("RUN", 150);
  std::string screen = m.Screen();
  EXPECT_NE(screen.find("RUN\nNEXT 7\nREADY.\n"), std::string::npos) << screen;
}

}  // namespace
}  // namespace basic::test
