// Register writes in the middle of a line: the pixel from which each takes effect, and the
// side border's flip-flop that a 38-column switch at the right cycle keeps open.
#include "tests/emulator/BeamFixture.h"

namespace emulator::test {
namespace {

constexpr int Line = 100;

class MidLineTest : public BeamTest {
 protected:
  void SetUp() override {
    Poke(0xD020, 14);
    Poke(0xD021, 6);
    Poke(0xD011, 0x1B);
    Poke(0xD016, 0x08);
    Poke(0xD018, 0x18);  // characters from empty RAM at $2000: the window shows background
    RunSetup();
  }
};

// A colour written in cycle c shows from one pixel into that cycle's second half.
TEST_F(MidLineTest, ColourWritesTakeEffectOnePixelIntoTheSecondHalfOfTheCycle) {
  struct Case {
    int Cycle;
    uint16_t Address;
    uint8_t Before, After;
  };
  for (Case c : {Case{14, 0xD020, 14, 2}, Case{30, 0xD021, 6, 7}, Case{45, 0xD021, 6, 1}, Case{56, 0xD020, 14, 5}}) {
    SCOPED_TRACE(c.Cycle);
    WriteAt(Line, c.Cycle, c.Address, c.After);
    FinishFrame();
    int at = CycleColumn(c.Cycle) + 5;
    EXPECT_EQ(Pixel(at - 1, Line), c.Before);
    EXPECT_EQ(Pixel(at, Line), c.After);
    EXPECT_EQ(Pixel(at, Line - 1), c.Before) << "the line above keeps the old colour";
    Board->Write(c.Address, c.Before);
  }
}

// The right border begins where X reaches 344 (column 352) with 40 columns, 335 (column 343)
// with 38. Switching to 38 columns after the first compare and before the second misses both.
TEST_F(MidLineTest, ThirtyEightColumnsBetweenTheRightComparesOpenTheSideBorder) {
  struct Case {
    int Cycle;
    bool Open;
  };
  for (Case c : {Case{54, false}, Case{56, true}, Case{57, false}}) {
    SCOPED_TRACE(c.Cycle);
    WriteAt(Line, c.Cycle, 0xD016, 0x00);
    WriteAt(Line + 1, 5, 0xD016, 0x08);
    FinishFrame();
    EXPECT_EQ(Pixel(360, Line), c.Open ? 6 : 14);
    EXPECT_EQ(Pixel(380, Line), c.Open ? 6 : 14) << "open to the end of the frame's line";
    EXPECT_EQ(Pixel(20, Line + 1), c.Open ? 6 : 14) << "and through the next line's left border";
    EXPECT_EQ(Pixel(360, Line + 1), 14) << "which closes again on its right";
  }
}

}  // namespace
}  // namespace emulator::test
