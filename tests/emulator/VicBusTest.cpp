// The byte the VIC leaves on the data bus: a CPU read of the open I/O area ($DE00-$DFFF) or
// of colour RAM's missing upper nibble sees what the VIC read in that cycle's first half.
#include "tests/emulator/BeamFixture.h"

namespace emulator::test {
namespace {

constexpr int Line = 100;  // YSCROLL 3: row 6 of the text, its second pixel row (RC 1)

class BusValueTest : public BeamTest {
 protected:
  void SetUp() override {
    Poke(0xD011, 0x1B);
    Poke(0xD018, 0x18);  // video matrix $0400, characters $2000
    RunSetup();
  }
};

TEST_F(BusValueTest, OpenAddressesReadWhatTheVicFetched) {
  Ram(0x3FFF) = 0xA5;
  Ram(0x07FA) = 0x3C;  // sprite 2's pointer, read in cycle 62
  for (int i = 0; i < 40; ++i) {
    Ram(static_cast<uint16_t>(0x0400 + 6 * 40 + i)) = static_cast<uint8_t>(i + 1);
    Ram(static_cast<uint16_t>(0x2000 + (i + 1) * 8 + 1)) = static_cast<uint8_t>(0x40 + i);
  }
  // Refresh k of line L reads $3F00 + ((255 - 5L - k) & 255).
  for (int k = 0; k < 5; ++k) Ram(static_cast<uint16_t>(0x3F00 | ((255 - 5 * Line - k) & 255))) = static_cast<uint8_t>(0x90 + k);
  FinishFrame();

  struct Case {
    int Cycle;
    uint16_t Address;
    uint8_t Expected;
    const char* What;
  };
  for (Case c : {Case{11, 0xDE00, 0x90, "first refresh"}, Case{15, 0xDF80, 0x94, "last refresh"},
                 Case{16, 0xDE00, 0x40, "graphics of character 0"}, Case{40, 0xDE00, 0x58, "graphics of character 24"},
                 Case{55, 0xDFFF, 0x67, "graphics of character 39"}, Case{56, 0xDE00, 0xA5, "idle read"},
                 Case{62, 0xDE00, 0x3C, "sprite pointer"}, Case{63, 0xDE00, 0xA5, "no sprite DMA: idle read"},
                 Case{30, 0xD800, static_cast<uint8_t>(0x40 + 14), "colour RAM's upper nibble"}}) {
    SCOPED_TRACE(c.What);
    uint8_t expected = c.Expected;
    if (c.Address == 0xD800) expected = static_cast<uint8_t>((c.Expected & 0xF0) | (Board->Memory.ColourRam[0] & 0x0F));
    EXPECT_EQ(ReadAt(Line, c.Cycle, c.Address), expected);
  }
}

TEST_F(BusValueTest, IdleStateReadsTheLastByteOfTheBank) {
  Ram(0x3FFF) = 0x5A;
  Ram(0x39FF) = 0x33;
  FinishFrame();
  WriteAt(Line, 2, 0xD011, 0x0B);  // display off: no bad lines, the graphics go idle
  FinishFrame();
  EXPECT_EQ(ReadAt(Line, 30, 0xDE00), 0x5A);
  WriteAt(Line, 40, 0xD011, 0x4B);  // extended colour: address lines 9 and 10 held low
  EXPECT_EQ(ReadAt(Line, 45, 0xDE00), 0x33);
}

}  // namespace
}  // namespace emulator::test
