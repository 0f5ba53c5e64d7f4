#include "tests/kernal/KernalFixture.h"

namespace kernaltest {
namespace {

TEST_F(KernalTest, RomSizesAreExact) {
  EXPECT_EQ(Kernal.size(), 8192u);
  EXPECT_EQ(Character.size(), 4096u);
}

TEST_F(KernalTest, BootSetsUpScreenColoursMemoryAndStartsBasic) {
  EXPECT_EQ(Row(0), "STUB BASIC");
  EXPECT_EQ(Row(1), "38911 BYTES FREE");
  EXPECT_EQ(Row(3), "READY.");
  EXPECT_EQ(Board->Vic.Peek(0x20) & 15, 14);  // border light blue
  EXPECT_EQ(Board->Vic.Peek(0x21) & 15, 6);   // background blue
  EXPECT_EQ(Board->Memory.ColourRam[0] & 15, 14);
  EXPECT_EQ(Ram(0x0288), 0x04);
  EXPECT_EQ(Ram(0x0281) | Ram(0x0282) << 8, 0x0801);
  EXPECT_EQ(Ram(0x0283) | Ram(0x0284) << 8, 0xA000);
  // the standard RAM vectors
  EXPECT_EQ(Ram(0x0314) | Ram(0x0315) << 8, 0xEA31);
}

TEST_F(KernalTest, TypedLineReachesChrin) {
  Type("HELLO \"WORLD\" 123\n");
  RunFrames(5);
  EXPECT_EQ(LastLine(), "HELLO \"WORLD\" 123");
  EXPECT_EQ(Row(4), "HELLO \"WORLD\" 123");
}

}  // namespace
}  // namespace kernaltest
