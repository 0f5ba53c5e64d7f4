// The host side of the emulator library: planned key events and the frame turned into RGB.
#include <gtest/gtest.h>

#include <vector>

#include "emulator/host/FrameOutput.h"
#include "emulator/host/InputSchedule.h"

namespace {

// Checks the two ends of the host side: frames of colour numbers going out as RGB bytes, and text
// or key names coming in as a list of timed key events. Type and Press add entries to an
// InputSchedule, and Events gives the resulting presses and releases in frame order. Each test
// builds its own schedule or buffers, so none depends on another. Refused input must return false
// and, for Type, fill the error text.
TEST(HostOutput, PublishedColourTableRepeatsTheSixteenColours) {
  auto table = emulator::PublishedColourTable();
  EXPECT_EQ(table[0], 0x000000u);
  EXPECT_EQ(table[1], 0xFFFFFFu);
  EXPECT_EQ(table[14], 0x7777FFu);
  for (uint32_t v = 16; v < table.size(); ++v) EXPECT_EQ(table[v], table[v % 16]) << v;
}

TEST(HostOutput, FrameToRgbUsesOnlyTheLowFourBits) {
  std::vector<uint8_t> frame(emulator::FramePixels, 0);
  frame[0] = 2;                             // red
  frame[emulator::FramePixels - 1] = 0x1E;  // 14 with a stray high bit: light blue
  // Filled with a value none of the checked colours contains, so a byte left unwritten cannot pass
  // for black.
  std::vector<uint8_t> rgb(emulator::FrameRgbBytes, 0xAA);
  emulator::FrameToRgb(frame.data(), rgb.data());
  EXPECT_EQ((std::vector<uint8_t>{rgb[0], rgb[1], rgb[2]}), (std::vector<uint8_t>{0x99, 0x00, 0x00}));
  EXPECT_EQ((std::vector<uint8_t>(rgb.end() - 3, rgb.end())), (std::vector<uint8_t>{0x77, 0x77, 0xFF}));
  EXPECT_EQ(rgb[3], 0);  // black
}

// Six events are expected: SHIFT down and 2 down at frame 10, 2 up and then SHIFT up once the hold
// is over, and A down and up after the gap. SHIFT encloses the key, so the machine never sees a
// bare 2.
TEST(HostOutput, TypedQuoteIsShiftTwoHeldThenReleased) {
  emulator::InputSchedule input;
  std::string error;
  ASSERT_TRUE(input.Type(10, "\"A", &error));
  const auto& events = input.Events();
  ASSERT_EQ(events.size(), 6u);
  auto two = emulator::KeyByName("2");
  auto a = emulator::KeyByName("A");
  EXPECT_TRUE(events[0].Down && events[0].Key == emulator::LeftShiftKey && events[0].Frame == 10);
  EXPECT_TRUE(events[1].Down && events[1].Key == *two);
  EXPECT_TRUE(!events[2].Down && events[2].Key == *two &&
              events[2].Frame == 10 + emulator::InputSchedule::HoldFrames);
  EXPECT_TRUE(events[4].Down && events[4].Key == *a &&
              events[4].Frame ==
                  10 + emulator::InputSchedule::HoldFrames + emulator::InputSchedule::GapFrames);
  EXPECT_FALSE(input.Type(0, "\x01", &error));
  EXPECT_FALSE(error.empty());
}

// Entries are taken by frame (ties in the order given) and never overlap: a burst of entries is
// typed key by key, each key down HoldFrames and the keyboard free for GapFrames in between.
TEST(HostOutput, EntriesGivenCloseTogetherAreTypedOneAfterAnother) {
  emulator::InputSchedule input;
  std::string error;
  ASSERT_TRUE(input.Type(10, "AB", &error));
  ASSERT_TRUE(input.Type(10, "C", &error));
  ASSERT_TRUE(input.Press(11, "LSHIFT+CRSRDOWN", 7, &error));
  // Has to be finished before frame 10, since A is still expected exactly there. C, also asked for
  // at 10, has to wait behind A and B until 10 + 2 * step.
  ASSERT_TRUE(input.Type(4, "D", &error));  // given last, due first
  const uint64_t step = emulator::InputSchedule::HoldFrames + emulator::InputSchedule::GapFrames;
  std::vector<std::pair<uint64_t, emulator::C64Key>> downs;
  int held = 0;
  uint64_t lastFrame = 0;
  for (const auto& e : input.Events()) {
    EXPECT_GE(e.Frame, lastFrame) << "sorted by frame";
    lastFrame = e.Frame;
    // SHIFT presses are left out, so the list holds one start frame for each typed key.
    if (e.Down && e.Key != emulator::LeftShiftKey) downs.emplace_back(e.Frame, e.Key);
    // A running count of keys down. It must come back to 0, or a key would stay pressed after the
    // last event.
    held += e.Down ? 1 : -1;
    EXPECT_LE(held, 2) << "at most a key and its SHIFT down at " << e.Frame;
  }
  EXPECT_EQ(held, 0);
  const std::vector<std::pair<uint64_t, emulator::C64Key>> expected = {
      {4, *emulator::KeyByName("D")},
      {10, *emulator::KeyByName("A")},
      {10 + step, *emulator::KeyByName("B")},
      {10 + 2 * step, *emulator::KeyByName("C")},
      {10 + 3 * step, *emulator::KeyByName("CRSRDOWN")}};
  EXPECT_EQ(downs, expected);
}

TEST(HostOutput, PressRefusesUnknownKeysAndPlansNothingForThem) {
  emulator::InputSchedule input;
  std::string error;
  // LSHIFT is a valid name, but the whole combination is refused, so no SHIFT is left planned
  // without its key.
  EXPECT_FALSE(input.Press(0, "LSHIFT+NOSUCHKEY", 2, &error));
  EXPECT_TRUE(input.Events().empty());
  // RESTORE is not in the matrix, so it becomes a single event with no release to follow.
  EXPECT_TRUE(input.Press(0, "RESTORE", 2, &error));
  ASSERT_EQ(input.Events().size(), 1u);
  EXPECT_TRUE(input.Events()[0].Restore);
}

}  // namespace
