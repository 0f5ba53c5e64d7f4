// The 1541 as hardware: its processor running our test ROM, the disk passing under the head
// (SYNC, byte ready on the V flag, the byte timing of each zone), the stepper, VIA 2's timer
// interrupt, and the serial bus at the signal level against the C64, timed in cycles.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <random>

#include "emulator/chips/C64Board.h"
#include "emulator/drive/hardware/DriveBoard.h"
#include "emulator/drive/hardware/Gcr.h"
#include "emulator/drive/hardware/GcrDisk.h"
#include "emulator/drive/hardware/SerialBusWires.h"

namespace {

using emulator::D64Image;
using emulator::DriveBoard;
using emulator::GcrDisk;
using emulator::SerialBusWires;
using emulator::Via6522;

constexpr uint16_t ReadBytes = 0xC000, Echo = 0xC003, AtnAck = 0xC006, Listen = 0xC009, Timer = 0xC00C;

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

D64Image RandomImage(unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(D64Image::ImageSize);
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  D64Image image;
  image.Assign(bytes, nullptr);
  return image;
}

class DriveBoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(Drive.LoadRom(FileBytes(DRIVE_TEST_ROM_DIR "/drivetest.rom"), &error)) << error;
    Drive.Reset();
    Drive.RunUntil(Drive.Cycles() + 100);
  }
  void Start(uint16_t entry) { Drive.Cpu.PC = entry; }

  DriveBoard Drive;
};

TEST_F(DriveBoardTest, RefusesTheDosLevelRomWithAReason) {
  DriveBoard drive;
  std::string error;
  EXPECT_FALSE(drive.LoadRom(FileBytes(DRIVE_ROM_PATH), &error));
  EXPECT_NE(error.find("no DOS for the drive's processor"), std::string::npos) << error;
  EXPECT_FALSE(drive.LoadRom(std::vector<uint8_t>(100), &error));
}

TEST_F(DriveBoardTest, ReadsTheBytesAfterASyncWithByteReadyOnV) {
  const D64Image image = RandomImage(18);
  GcrDisk disk = GcrDisk::FromD64(image);
  Drive.Mechanics.Insert(&disk, false);
  Start(ReadBytes);
  Drive.RunUntil(Drive.Cycles() + 250000);  // more than a turn
  const std::vector<uint8_t> read(Drive.Ram.begin() + 0x300, Drive.Ram.begin() + 0x400);
  const auto& stream = disk.Track(GcrDisk::IndexOfTrack(18)).Bytes;
  // A header (GCR $52...) and its gap are 19 bytes, then a SYNC, which gives no bytes, and
  // the data block; a data block is longer than 256.
  const size_t split = read[0] == 0x52 ? 19 : 256;
  for (auto [from, to] : {std::pair<size_t, size_t>{0, split}, {split, 256}}) {
    if (from == to) continue;
    const auto at = std::search(stream.begin(), stream.end(), read.begin() + from, read.begin() + to);
    ASSERT_NE(at, stream.end()) << "bytes " << from << "-" << to << " are not a stretch of track 18";
    EXPECT_EQ(*(at - 1), 0xFF) << "they start right after a SYNC";
  }
  uint8_t block[4];
  emulator::gcr::DecodeGroup(read.data(), block);
  EXPECT_TRUE(block[0] == 0x08 || block[0] == 0x07);
}

TEST_F(DriveBoardTest, ByteReadySetsVOnlyWhileCa2LetsItThrough) {
  GcrDisk disk = GcrDisk::FromD64(RandomImage(1));
  Drive.Mechanics.Insert(&disk, false);
  Drive.Via2.Write(Via6522::Ddrb, 0x6F);
  Drive.Via2.Write(Via6522::Orb, 0x04);  // motor on
  for (const auto& [pcr, expected] : std::map<uint8_t, bool>{{0xEC, false}, {0xEE, true}}) {
    Drive.Via2.Write(Via6522::Pcr, pcr);
    Drive.Cpu.P &= ~emulator::Cpu6510<DriveBoard>::FlagV;
    for (int i = 0; i < 2000; ++i) Drive.Tick();
    EXPECT_EQ((Drive.Cpu.P & emulator::Cpu6510<DriveBoard>::FlagV) != 0, expected) << int(pcr);
  }
}

TEST_F(DriveBoardTest, Via2TimerInterruptRunsTheProcessor) {
  Start(Timer);
  const uint64_t start = Drive.Cycles();
  Drive.RunUntil(start + 100000);
  const int ticks = Drive.Ram[0] | Drive.Ram[1] << 8;
  EXPECT_GE(ticks, 99);  // a period of 998 + 2 cycles
  EXPECT_LE(ticks, 100);
}

TEST(DiskMechanics, HeadStepsAcrossTheZonesWithTheirByteTiming) {
  GcrDisk disk = GcrDisk::FromD64(RandomImage(35));
  emulator::DiskMechanics mechanics;
  mechanics.Insert(&disk, false);
  int phase = 0;
  // Bump: stepping out from wherever the head is ends at track 1.
  for (int i = 0; i < 90; ++i) mechanics.SetPhase(phase = (phase + 3) & 3);
  EXPECT_EQ(mechanics.HalfTrack(), 0);
  for (int track = 1; track <= 35; ++track) {
    ASSERT_EQ(mechanics.HalfTrack(), GcrDisk::IndexOfTrack(track));
    std::map<int, int> intervals;
    int since = 0;
    for (int readies = 0; readies < 400;) {
      ++since;
      if (mechanics.Rotate()) {
        if (readies++ > 0) ++intervals[since];
        since = 0;
      }
    }
    const auto common = std::max_element(intervals.begin(), intervals.end(),
                                         [](auto& a, auto& b) { return a.second < b.second; });
    EXPECT_EQ(common->first, GcrDisk::CyclesPerByte(GcrDisk::ZoneOfTrack(track))) << "track " << track;
    EXPECT_GE(intervals.begin()->first, common->first) << "no byte comes early, track " << track;
    mechanics.SetPhase(phase = (phase + 1) & 3);
    mechanics.SetPhase(phase = (phase + 1) & 3);
  }
}

// The drive on the bus against a computer side driven from here at chosen C64 cycles, as
// the C64 board does it: the bus is brought up to the cycle first.
class BusTest : public DriveBoardTest {
 protected:
  void SetUp() override {
    DriveBoardTest::SetUp();
    Wires.Connect(Drive, Now);
    Pull(0);
    Advance(2000);
  }
  void Pull(uint8_t pulls) {  // bits as CIA 2's port A: $08 ATN, $10 CLOCK, $20 DATA
    Wires.CatchUp(Now);
    Wires.ComputerDrives(pulls);
  }
  void Advance(uint64_t cycles) {
    Now += cycles;
    Wires.CatchUp(Now);
  }
  // C64 cycles until DATA reads `low`, sampling every cycle.
  int CyclesUntilData(bool low, int limit = 200) {
    for (int n = 1; n <= limit; ++n) {
      Advance(1);
      if (Wires.DataLow() == low) return n;
    }
    return -1;
  }

  SerialBusWires Wires;
  uint64_t Now = 1000;
};

TEST_F(BusTest, HardwareAnswersAtnInTheNextCycle) {
  EXPECT_FALSE(Wires.DataLow());
  Pull(0x08);
  EXPECT_EQ(CyclesUntilData(true), 1);
  Pull(0x00);
  EXPECT_EQ(CyclesUntilData(false), 1);
}

TEST_F(BusTest, ProcessorAcknowledgesAtnWithinItsLoop) {
  std::vector<int> delays;
  for (int phase = 0; phase < 8; ++phase) {
    Start(AtnAck);
    Advance(100 + phase);
    Pull(0x08);
    EXPECT_EQ(CyclesUntilData(true), 1);
    // The loop (LDA abs, BPL: 7 cycles) sees ATN, then LDA #, STA abs: 6 more.
    delays.push_back(CyclesUntilData(false) + 1);
    Pull(0x00);
    Drive.Reset();
    Advance(200);
  }
  for (int d : delays) {
    EXPECT_GE(d, 6);
    EXPECT_LE(d, 16);
  }
  EXPECT_GE(*std::max_element(delays.begin(), delays.end()) - *std::min_element(delays.begin(), delays.end()), 5)
      << "the answer follows the loop's phase";
}

TEST_F(BusTest, DataFollowsClockOnEveryPhaseOfTheLoop) {
  Start(Echo);
  Advance(100);
  std::vector<int> delays;
  for (int phase = 0; phase < 30; ++phase) {
    Advance(static_cast<uint64_t>(phase % 15));
    Pull(0x10);
    delays.push_back(CyclesUntilData(true));
    Pull(0x00);
    delays.push_back(CyclesUntilData(false));
  }
  // From the read of VIA 1 to the write: AND, LSR, then STA's fourth cycle, 9 cycles; the
  // read comes 1 to 15 cycles after the change. In C64 cycles (985 248 Hz against 1 MHz).
  const int shortest = *std::min_element(delays.begin(), delays.end());
  const int longest = *std::max_element(delays.begin(), delays.end());
  EXPECT_GE(shortest, 9);
  EXPECT_LE(longest, 25);
  EXPECT_GE(longest - shortest, 12);
}

TEST_F(BusTest, IdleDriveSleepsUntilALineIsPulled) {
  for (int frame = 0; frame < 10; ++frame) Advance(19656);  // the board catches up every frame
  ASSERT_TRUE(Wires.Asleep(Drive));
  const uint64_t stopped = Drive.Cycles();
  Advance(100000);
  EXPECT_EQ(Drive.Cycles(), stopped) << "its processor does not run";
  Pull(0x08);
  EXPECT_FALSE(Wires.Asleep(Drive));
  EXPECT_EQ(CyclesUntilData(true), 1);
  Advance(1000);
  EXPECT_GE(Drive.Cycles(), stopped + 1000) << "it runs on from where it stopped";
  // A drive busy with its disk does not sleep.
  Pull(0x00);
  Drive.Via2.Write(Via6522::Ddrb, 0x0F);
  Drive.Via2.Write(Via6522::Orb, 0x04);
  for (int frame = 0; frame < 20; ++frame) Advance(19656);
  EXPECT_FALSE(Wires.Asleep(Drive));
}

TEST_F(BusTest, SecondDriveOnTheSameBus) {
  DriveBoard drive9(9);
  std::string error;
  ASSERT_TRUE(drive9.LoadRom(FileBytes(DRIVE_TEST_ROM_DIR "/drivetest.rom"), &error));
  Wires.Connect(drive9, Now);
  drive9.Reset();
  Advance(100);
  EXPECT_EQ(drive9.Via1.Read(Via6522::Orb) & 0x60, 0x20) << "the jumpers say 9";
  EXPECT_EQ(Drive.Via1.Read(Via6522::Orb) & 0x60, 0x00) << "and 8";
  // Drive 8 acknowledges ATN, drive 9 does not: DATA stays low until both have.
  Start(AtnAck);
  Advance(10);
  Pull(0x08);
  Advance(200);
  EXPECT_TRUE(Wires.DataLow());
  drive9.Cpu.PC = AtnAck;
  Advance(200);
  EXPECT_FALSE(Wires.DataLow());
  Wires.Disconnect(drive9);
}

// The C64 with our KERNAL sends LISTEN 8, SECOND 15 and UNLISTEN; the drive's processor
// takes each byte under ATN with its listener loop.
TEST_F(DriveBoardTest, BytesUnderAtnFromTheKernal) {
  auto board = std::make_unique<emulator::C64Board>();
  const auto basic = FileBytes(ROMS_DIR "/basic.bin");
  const auto kernal = FileBytes(ROMS_DIR "/kernal.bin");
  const auto character = FileBytes(ROMS_DIR "/char.bin");
  std::string error;
  ASSERT_TRUE(board->SetRoms({basic, kernal, character}, &error)) << error;
  SerialBusWires wires;
  board->SerialBus.Devices = &wires;
  wires.Connect(Drive, board->Cycle);
  board->Reset();
  for (int i = 0; i < 120; ++i) board->RunFrame();
  Start(Listen);
  const uint8_t program[] = {0xA9, 0x08, 0x20, 0xB1, 0xFF,   // LDA #8, JSR LISTEN
                             0xA9, 0x6F, 0x20, 0x93, 0xFF,   // LDA #$6F, JSR SECOND
                             0x20, 0xAE, 0xFF,               // JSR UNLSN
                             0x4C, 0x0D, 0xC0};              // JMP *
  std::copy(std::begin(program), std::end(program), board->Memory.Ram.begin() + 0xC000);
  board->Cpu.PC = 0xC000;
  for (int i = 0; i < 50 && Drive.Ram[2] < 3; ++i) board->RunFrame();
  ASSERT_EQ(Drive.Ram[2], 3);
  EXPECT_EQ(Drive.Ram[0x300], 0x28);
  EXPECT_EQ(Drive.Ram[0x301], 0x6F);
  EXPECT_EQ(Drive.Ram[0x302], 0x3F);
  EXPECT_EQ(board->Memory.Ram[0x90] & 0x80, 0) << "the KERNAL found the device";
  board->SerialBus.Devices = nullptr;
}

}  // namespace
