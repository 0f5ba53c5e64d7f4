// Raster interrupts on the exact line with a mid-screen colour split, and the cycles bad
// lines and sprite DMA take from the CPU.
#include "tests/emulator/MachineFixture.h"

namespace emulator::test {
namespace {

class RasterIrqTest : public MachineTest {};

TEST_F(RasterIrqTest, HandlersRunOnTheirLinesAndSplitTheBackground) {
  Boot("rasterirq");
  RunFrames(3);
  EXPECT_EQ(Ram(0x02), 100) << "raster line seen in the first handler";
  EXPECT_EQ(Ram(0x03), 200) << "raster line seen in the second handler";
  EXPECT_GE(Ram(0x04), 4) << "two interrupts a frame";

  // Characters come from empty RAM, so the window shows only the background.
  auto lineHasBackground = [&](int line, uint8_t colour, int from, int to) {
    for (int x = from; x < to; ++x) {
      if (Pixel(x, line) != colour) return false;
    }
    return true;
  };
  EXPECT_TRUE(lineHasBackground(99, 6, 32, 352));
  EXPECT_TRUE(lineHasBackground(101, 2, 32, 352));
  EXPECT_TRUE(lineHasBackground(199, 2, 32, 352));
  EXPECT_TRUE(lineHasBackground(201, 6, 32, 352));
  // The split itself lies inside line 100 (and 200): left part old, right part new.
  EXPECT_TRUE(lineHasBackground(100, 6, 32, 48));
  EXPECT_TRUE(lineHasBackground(100, 2, 300, 352));
  EXPECT_TRUE(lineHasBackground(200, 2, 32, 48));
  EXPECT_TRUE(lineHasBackground(200, 6, 300, 352));
}

struct StealCase {
  const char* Name;
  uint8_t D011;
  uint8_t SpriteEnable;
  int Stolen;  // CPU cycles lost per frame while it only reads
};

class CycleStealingTest : public SetupTest, public ::testing::WithParamInterface<StealCase> {};

TEST_P(CycleStealingTest, StolenCyclesPerFrame) {
  const StealCase& c = GetParam();
  for (int n = 0; n < 8; ++n) Poke(static_cast<uint16_t>(0xD001 + 2 * n), 100);
  Poke(0xD015, c.SpriteEnable);
  Poke(0xD011, c.D011);
  RunSetup(2);
  uint64_t board = Board->Cycle, cpu = Board->Cpu.Cycles;
  RunFrames(1);
  uint64_t elapsed = Board->Cycle - board;
  EXPECT_EQ(elapsed - (Board->Cpu.Cycles - cpu), static_cast<uint64_t>(c.Stolen));
  EXPECT_NEAR(static_cast<double>(elapsed), 312.0 * 63, 8.0);
}

// A bad line holds BA low from cycle 12 to 54: 43 cycles, 25 times a frame. One sprite
// takes 5 cycles (3 of warning, 2 of fetches) on each of its 21 lines; eight sprites
// overlap into 19.
INSTANTIATE_TEST_SUITE_P(Dma, CycleStealingTest,
                         ::testing::Values(StealCase{"DisplayOff", 0x0B, 0x00, 0},
                                           StealCase{"BadLines", 0x1B, 0x00, 25 * 43},
                                           StealCase{"OneSprite", 0x0B, 0x01, 21 * 5},
                                           StealCase{"EightSprites", 0x0B, 0xFF, 21 * 19},
                                           StealCase{"BadLinesAndSprites", 0x1B, 0xFF, 25 * 43 + 21 * 19}),
                         [](const ::testing::TestParamInfo<StealCase>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
}  // namespace emulator::test
