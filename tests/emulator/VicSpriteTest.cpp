// The sprite sequencer's counters as the chip keeps them: MCBASE steps on the checks of
// cycles 15 and 16 when the Y expansion flip-flop is set, and a $D017 write that sets the
// flip-flop between the two checks makes cycle 16 mix MC into MCBASE (sprite crunch).
#include "tests/emulator/BeamFixture.h"

namespace emulator::test {
namespace {

constexpr int SpriteY = 100, SpriteX = 100;

class SpriteCounterTest : public BeamTest {
 protected:
  void SetUp() override {
    // Byte m of the sprite's block reads $80 | m, so a line's first byte tells which MC
    // the VIC fetched it from.
    for (int m = 0; m < 64; ++m) Ram(static_cast<uint16_t>(0x0800 + m)) = static_cast<uint8_t>(0x80 | m);
    Poke(0xD021, 6);
    Poke(0xD011, 0x1B);
    Poke(0xD018, 0x18);
    Poke(0x07F8, 0x20);
    Poke(0xD000, SpriteX);
    Poke(0xD001, SpriteY);
    Poke(0xD027, 1);
    Poke(0xD017, 0x01);
    Poke(0xD015, 0x01);
    RunSetup();
  }
  // The first byte the sprite shows on a line, or -1 where it shows nothing.
  int FirstByte(int line) {
    int byte = 0;
    for (int k = 0; k < 8; ++k) byte = byte << 1 | (Pixel(SpriteX + 8 + k, line) == 1 ? 1 : 0);
    return byte ? byte & 0x7F : -1;
  }
};

TEST_F(SpriteCounterTest, ExpandedSpriteShowsEachRowTwice) {
  FinishFrame();
  for (int row = 0; row < 21; ++row) {
    EXPECT_EQ(FirstByte(SpriteY + 1 + 2 * row), 3 * row) << row;
    EXPECT_EQ(FirstByte(SpriteY + 2 + 2 * row), 3 * row) << row;
  }
  EXPECT_EQ(FirstByte(SpriteY + 43), -1);
}

TEST_F(SpriteCounterTest, ClearingTheExpansionInCycle15Crunches) {
  // Line 103 shows row 1 (MCBASE 3) for the first time; its flip-flop is reset, so neither
  // check steps MCBASE. Cleared in cycle 15, MCBASE becomes (0x2A & (3 & 6)) | (0x15 & (3 | 6)).
  WriteAt(SpriteY + 3, 15, 0xD017, 0x00);
  FinishFrame();
  EXPECT_EQ(FirstByte(SpriteY + 3), 3);
  EXPECT_EQ(FirstByte(SpriteY + 4), 7);
  EXPECT_EQ(FirstByte(SpriteY + 5), 10) << "unexpanded from here on";
}

TEST_F(SpriteCounterTest, ClearingTheExpansionOneCycleEarlierOnlyEndsIt) {
  WriteAt(SpriteY + 3, 14, 0xD017, 0x00);
  FinishFrame();
  EXPECT_EQ(FirstByte(SpriteY + 3), 3);
  EXPECT_EQ(FirstByte(SpriteY + 4), 6);
  EXPECT_EQ(FirstByte(SpriteY + 5), 9);
}

}  // namespace
}  // namespace emulator::test
