// The board with programs running on the CPU: banking by the port bits, CIA interrupts,
// the keyboard matrix scanned both ways, RESTORE and CIA2 on NMI, the SID's read-only
// registers.
#include "tests/emulator/MachineFixture.h"

namespace emulator::test {
namespace {

// Boots small assembled KERNALs on a whole board and checks the traces their code leaves in RAM,
// at $02, $03 and from $0340 up. Input for a program is stored in RAM before Boot, which loads the
// ROM images and resets, so these cases rely on RAM keeping its contents through the reset.
// RunFrames then gives the program time to work. The SID case makes its bus accesses itself and
// ticks the board between them, and the key-name case needs no board.
class BoardTest : public MachineTest {};

TEST_F(BoardTest, PortBitsBankRomsAndIo) {
  Ram(0xA000) = 0x11;
  Ram(0xD000) = 0x22;
  Ram(0xE000) = 0x33;
  Boot("banking");
  RunFrames(1);
  // Must come after Boot: until then Kernal is an empty vector and the character pattern is not
  // yet filled in.
  uint8_t basic = BasicFill, character = Character[0], kernal = Kernal[0], vic = 0x5A;
  // $01 = 0..7: what $A000, $D000 and $E000 show.
  const uint8_t expected[8][3] = {
      {0x11, 0x22, 0x33}, {0x11, character, 0x33}, {0x11, character, kernal}, {basic, character, kernal},
      {0x11, 0x22, 0x33}, {0x11, vic, 0x33},       {0x11, vic, kernal},       {basic, vic, kernal},
  };
  for (int v = 0; v < 8; ++v) {
    // The program leaves three bytes per port setting, so setting 5 has its $D000 result at $0340
    // + 3 * 5 + 1 = $0350.
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(Ram(static_cast<uint16_t>(0x0340 + 3 * v + k)), expected[v][k]) << v << "," << k;
  }
  EXPECT_EQ(Ram(0x0360), 0x77) << "write under BASIC ROM goes to RAM";
  EXPECT_EQ(Ram(0x0361), 0x77) << "write under KERNAL ROM goes to RAM";
  EXPECT_EQ(Ram(0x0362), 0x17) << "$01: outputs as written, cassette sense high";
  EXPECT_EQ(Ram(0x0363), 0x07) << "$00: direction register";
}

TEST_F(BoardTest, CiaTimerInterruptsReachTheCpu) {
  Ram(0x0340) = 0xE7;  // latch 999: an interrupt every 1000 cycles
  Ram(0x0341) = 0x03;
  Boot("ciairq");
  RunFrames(1);
  auto count = [&] { return Ram(0x02) | (Ram(0x03) << 8); };
  int startCount = count();
  uint64_t startCycle = Board->Cycle;
  RunFrames(10);
  // The tolerance of 1 covers the two ends of the span, which may fall anywhere within a timer
  // period. Ten PAL frames of 19656 cycles give about 197 interrupts.
  EXPECT_NEAR(count() - startCount, static_cast<double>(Board->Cycle - startCycle) / 1000.0, 1.0);
}

struct KeyCase {
  const char* Name;
  std::vector<const char*> Keys;
};

class KeyboardScanTest : public MachineTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyboardScanTest, PressedKeysShowInBothDirections) {
  Boot("keyscan");
  uint8_t columns[8] = {}, rows[8] = {};
  for (const char* name : GetParam().Keys) {
    auto key = KeyByName(name);
    ASSERT_TRUE(key) << name;
    Board->Keyboard.Press(*key);
    // Each key is entered in both tables: one at column 1, row 2 sets columns[1] to $04 and
    // rows[2] to $02, so after inversion the program should leave $FB at $0341 and $FD at $034A.
    columns[key->Column] |= static_cast<uint8_t>(1 << key->Row);
    rows[key->Row] |= static_cast<uint8_t>(1 << key->Column);
  }
  RunFrames(2);
  ASSERT_GT(Ram(0x02), 2) << "the scan loop ran";
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(Ram(static_cast<uint16_t>(0x0340 + i)), static_cast<uint8_t>(~columns[i])) << "column " << i;
    EXPECT_EQ(Ram(static_cast<uint16_t>(0x0348 + i)), static_cast<uint8_t>(~rows[i])) << "row " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Matrix, KeyboardScanTest,
                         ::testing::Values(KeyCase{"None", {}}, KeyCase{"A", {"A"}},
                                           KeyCase{"Return", {"return"}},
                                           KeyCase{"ShiftAndTwo", {"LSHIFT", "2"}},
                                           KeyCase{"RunStopAndCorners", {"RUNSTOP", "DEL", "POUND"}}),
                         [](const ::testing::TestParamInfo<KeyCase>& info) {
                           return std::string(info.param.Name);
                         });

TEST(KeyNames, TextMapsToKeysAsOnTheC64) {
  auto quote = KeyForCharacter('"');
  ASSERT_TRUE(quote);
  EXPECT_EQ(quote->Key, *KeyByName("2"));
  EXPECT_TRUE(quote->Shift);
  auto a = KeyForCharacter('a');
  ASSERT_TRUE(a);
  EXPECT_EQ(a->Key, *KeyByName("A"));
  EXPECT_FALSE(a->Shift);
  EXPECT_EQ(KeyForCharacter('\n')->Key, *KeyByName("RETURN"));
  EXPECT_FALSE(KeyForCharacter('~'));
  EXPECT_FALSE(KeyByName("RESTORE")) << "not a matrix key";
  EXPECT_FALSE(KeyByName("NOSUCHKEY"));
}

TEST_F(BoardTest, RestoreGivesOneNmiPerPress) {
  Boot("nmi");
  RunFrames(1);
  Board->PressRestore();
  RunFrames(1);
  EXPECT_EQ(Ram(0x02), 1);
  Board->PressRestore();
  RunFrames(1);
  EXPECT_EQ(Ram(0x02), 2);
  EXPECT_EQ(Ram(0x03), 0);
}

TEST_F(BoardTest, Cia2InterruptsAreNmis) {
  Ram(0x0340) = 1;
  Ram(0x0341) = 0x0F;  // latch 19999: one every 20000 cycles
  Ram(0x0342) = 0x4E;
  Boot("nmi");
  RunFrames(1);
  int startCount = Ram(0x03);
  uint64_t startCycle = Board->Cycle;
  RunFrames(10);
  EXPECT_NEAR(Ram(0x03) - startCount, static_cast<double>(Board->Cycle - startCycle) / 20000.0, 1.0);
  EXPECT_EQ(Ram(0x02), 0);
}

TEST_F(BoardTest, SidReadOnlyRegisters) {
  Boot("setup");
  EXPECT_EQ(Board->Read(0xD419), 0xFF) << "no paddles";
  EXPECT_EQ(Board->Read(0xD43A), 0xFF) << "mirrored every 32 bytes";
  Board->Write(0xD40E, 0x00);
  Board->Write(0xD40F, 0x80);  // voice 3 frequency
  Board->Write(0xD412, 0x80);  // noise
  int changes = 0;
  uint8_t last = Board->Read(0xD41B);
  // Noise samples may repeat by chance, so 30 changes in 50 are enough, where a stuck register
  // would give none.
  for (int i = 0; i < 50; ++i) {
    for (int k = 0; k < 200; ++k) Board->Tick();
    uint8_t v = Board->Read(0xD41B);
    changes += v != last;
    last = v;
  }
  EXPECT_GT(changes, 30) << "voice 3 noise gives changing values";
  Board->Write(0xD412, 0x20);  // sawtooth
  uint8_t a = Board->Read(0xD41B);
  // With the frequency at $8000, 100 cycles move the 24-bit phase on by $320000. The sawtooth
  // shows its top byte, which therefore moves by $32 and cannot have come round to its old value.
  for (int k = 0; k < 100; ++k) Board->Tick();
  uint8_t b = Board->Read(0xD41B);
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace emulator::test
