// The drive on a running C64: a test KERNAL program calls the serial routines at their KERNAL
// addresses (as LOAD, OPEN and CLOSE do) and the trap serves them, paced or fast, while a CIA
// timer interrupt keeps running.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "emulator/chips/C64Board.h"
#include "emulator/drive/D64ImageFile.h"
#include "emulator/drive/DiskFiles.h"
#include "emulator/drive/Drive1541.h"
#include "emulator/drive/SerialBusTrap.h"
#include "tests/drive/DriveTestSupport.h"

namespace emulator::test {
namespace {

enum Op : uint8_t {
  End = 0,
  Listen = 1,
  Talk = 2,
  Second = 3,
  Tksa = 4,
  Ciout = 5,
  Unlisten = 6,
  Untalk = 7,
  ReadAll = 8
};

class DriveTrap : public ::testing::Test {
 protected:
  static constexpr uint16_t Table = 0x0800, StLog = 0x0900, Buffer = 0x2000;

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(Drive.LoadRom(ReadBytes(DRIVE_ROM_PATH), &error)) << error;
    D64Image image = FormattedImage("TRAP", "TT");
    ASSERT_EQ(SaveDiskFile(image, "SMALL", FileKind::Prg, PatternProgram(0x0801, 500), false), 0);
    ASSERT_EQ(SaveDiskFile(image, "THIRTY", FileKind::Prg, PatternProgram(0x1000, 30 * 254 - 2), false), 0);
    const std::string path = Folder.Path + "/TRAP.D64";
    ASSERT_TRUE(WriteD64File(path, image, &error)) << error;
    ASSERT_TRUE(Drive.Insert(path, &error)) << error;
    Board->BusTrap = &Trap;
  }
  // Adds a step; returns its number, for LoggedSt().
  size_t Add(Op op, uint8_t value = 0) {
    Script.push_back(op);
    Script.push_back(value);
    return Script.size() / 2 - 1;
  }
  void AddOpen(uint8_t channel, const std::string& name) {
    Add(Listen, 8);
    Add(Second, static_cast<uint8_t>(0xF0 | channel));
    for (char c : name) Add(Ciout, static_cast<uint8_t>(c));
    Add(Unlisten);
  }
  size_t AddRead(uint8_t channel) {
    Add(Talk, 8);
    Add(Tksa, static_cast<uint8_t>(0x60 | channel));
    const size_t read = Add(ReadAll);
    Add(Untalk);
    return read;
  }
  void AddClose(uint8_t channel) {
    Add(Listen, 8);
    Add(Second, static_cast<uint8_t>(0xE0 | channel));
    Add(Unlisten);
  }
  void Boot() {
    Kernal = ReadBytes(std::string(DRIVE_TEST_ROM_DIR "/bustest.rom"));
    ASSERT_EQ(Kernal.size(), 8192u);
    std::string error;
    ASSERT_TRUE(Board->SetRoms({Basic, Kernal, Character}, &error)) << error;
    Board->Reset();
    Add(End);
    ASSERT_LE(Script.size(), 0x100u);
    std::copy(Script.begin(), Script.end(), Board->Memory.Ram.begin() + Table);
  }
  bool Done() { return Board->Memory.Ram[0x02] == 0xFF; }
  // Frames until the program has run its table, at most `limit`.
  int RunToEnd(int limit) {
    int frames = 0;
    while (!Done() && frames < limit) {
      Board->RunFrame();
      ++frames;
    }
    return frames;
  }
  std::vector<uint8_t> Received(size_t size) {
    auto at = Board->Memory.Ram.begin() + Buffer;
    return {at, at + static_cast<std::ptrdiff_t>(size)};
  }
  uint8_t LoggedSt(size_t step) { return Board->Memory.Ram[StLog + 2 * step]; }

  TempFolder Folder;
  Drive1541 Drive;
  SerialBusTrap Trap{Drive};
  std::unique_ptr<C64Board> Board = std::make_unique<C64Board>();
  std::array<uint8_t, 8192> Basic{};
  std::vector<uint8_t> Kernal;
  std::array<uint8_t, 4096> Character{};
  std::vector<uint8_t> Script;
};

TEST_F(DriveTrap, LoadsAFileAndReadsTheStatusFast) {
  Drive.FastLoad = true;
  AddOpen(0, "SMALL");
  const size_t read = AddRead(0);
  AddClose(0);
  AddRead(15);
  Boot();
  EXPECT_LT(RunToEnd(50), 50);
  EXPECT_EQ(Received(502), PatternProgram(0x0801, 500));
  const std::string status = "00, OK,00,00\r";  // the open replaced the power-on message
  const auto tail = Received(502 + status.size());
  EXPECT_EQ(std::string(tail.begin() + 502, tail.end()), status);
  EXPECT_EQ(LoggedSt(read), 0x40);  // the read ended on EOI
  EXPECT_FALSE(Drive.LedLit());
  EXPECT_NE(Board->Memory.Ram[0x04], 0);  // the timer interrupt ran
}

TEST_F(DriveTrap, MissingFileTimesOutAndOtherDevicesAreNotPresent) {
  Drive.FastLoad = true;
  AddOpen(0, "NOPE");
  const size_t read = AddRead(0);
  AddClose(0);
  AddRead(15);
  const size_t other = Add(Listen, 9);
  Boot();
  RunToEnd(50);
  ASSERT_TRUE(Done());
  EXPECT_EQ(LoggedSt(read), 0x42);  // timeout and EOI: LOAD says FILE NOT FOUND
  const std::string status = "62,FILE NOT FOUND,00,00\r";
  const auto bytes = Received(1 + status.size());
  EXPECT_EQ(std::string(bytes.begin() + 1, bytes.end()), status);
  EXPECT_EQ(LoggedSt(other) & 0x80, 0x80);  // device 9: the ROM code ran
}

TEST_F(DriveTrap, SwitchedOffDriveIsNotPresent) {
  Drive.PoweredOn = false;
  Add(Listen, 8);
  Boot();
  RunToEnd(10);
  ASSERT_TRUE(Done());
  EXPECT_EQ(LoggedSt(0), 0x80);
}

// A 30-block program loads in about 19 s, as on a 1541: 7620 bytes at 400 bytes a second
// is 952 PAL frames; the LED is lit through the load and dark after, and interrupts go on.
TEST_F(DriveTrap, PacedLoadTakesRealTimeWithLedLit) {
  AddOpen(0, "THIRTY");
  AddRead(0);
  AddClose(0);
  Boot();
  Board->RunFrame();
  int frames = 1;
  bool litThroughout = true;
  uint8_t irqsBefore = Board->Memory.Ram[0x04];
  bool irqsMoved = false;
  while (!Done() && frames < 2000) {
    Board->RunFrame();
    ++frames;
    if (!Done()) litThroughout = litThroughout && (frames < 3 || Drive.LedLit());
    irqsMoved = irqsMoved || Board->Memory.Ram[0x04] != irqsBefore;
  }
  ASSERT_TRUE(Done());
  const double expected = 30.0 * 254 / 400 * (985248.0 / 19656);
  EXPECT_NEAR(frames, expected, expected * 0.05);
  EXPECT_TRUE(litThroughout);
  EXPECT_TRUE(irqsMoved);
  EXPECT_FALSE(Drive.LedLit());
  EXPECT_EQ(Received(30 * 254), PatternProgram(0x1000, 30 * 254 - 2));
}

TEST_F(DriveTrap, ResetDuringATransferLeavesNothingBehind) {
  AddOpen(0, "THIRTY");
  AddRead(0);
  Boot();
  for (int i = 0; i < 20; ++i) Board->RunFrame();
  EXPECT_TRUE(Drive.LedLit());
  Board->Reset();
  EXPECT_FALSE(Drive.LedLit());
  Board->Memory.Ram[0x02] = 0;
  Board->RunFrame();  // the program starts again from its table
  EXPECT_TRUE(Drive.LedLit());
}

}  // namespace
}  // namespace emulator::test
