// A bad line begun by a $D011 write in the middle of a line: BA falls in the next cycle, the
// CPU keeps the bus for three more, and the character reads of those cycles see $FF (the
// columns FLI pictures show at their left); the reads made before the write keep their data.
#include "tests/emulator/BeamFixture.h"

namespace emulator::test {
namespace {

constexpr int Line = 100;  // YSCROLL 3: not a bad line, the second pixel row of text row 6
constexpr uint8_t Ink = 1, Paper = 6;

class MidLineBadLineTest : public BeamTest {
 protected:
  void SetUp() override {
    for (int i = 0; i < 1000; ++i) {
      Ram(static_cast<uint16_t>(0x0400 + i)) = 1;  // character 1: empty
      Board->Memory.ColourRam[i] = Ink;
    }
    // Character $FF's first two rows all ink: a bad line known by cycle 14 resets RC to 0, a
    // later one leaves it at 1.
    Ram(0x2000 + 0xFF * 8) = 0xFF;
    Ram(0x2000 + 0xFF * 8 + 1) = 0xFF;
    Poke(0xD021, Paper);
    Poke(0xD011, 0x1B);
    Poke(0xD016, 0x08);
    Poke(0xD018, 0x18);
    RunSetup();
  }
  // Which of the line's 40 character columns show character $FF.
  std::vector<int> FfColumns() {
    std::vector<int> columns;
    for (int i = 0; i < 40; ++i) {
      if (Pixel(32 + 8 * i + 3, Line) == Ink) columns.push_back(i);
    }
    return columns;
  }
};

TEST_F(MidLineBadLineTest, CharacterReadsBeforeTheBusIsTakenSeeFF) {
  struct Case {
    int Cycle;
    std::vector<int> Columns;
  };
  for (const Case& c : {Case{10, {}}, Case{12, {0}}, Case{14, {0, 1, 2}}, Case{30, {16, 17, 18}},
                        Case{52, {38, 39}}}) {
    SCOPED_TRACE(c.Cycle);
    WriteAt(Line, c.Cycle, 0xD011, 0x1C);  // YSCROLL 4: line 100 is a bad line from here
    WriteAt(Line + 1, 2, 0xD011, 0x1B);
    FinishFrame();
    EXPECT_EQ(FfColumns(), c.Columns);
  }
}

}  // namespace
}  // namespace emulator::test
