// Files on a serial bus device: the KERNAL's LOAD, VERIFY, SAVE, OPEN/CHKIN/CHRIN and
// their errors, against a drive that serves the bus calls at their entry points.
#include "tests/kernal/KernalFixture.h"

namespace kernaltest {
namespace {

class DeviceTest : public KernalTest {
 protected:
  void SetUp() override {
    KernalTest::SetUp();
    Drive = std::make_unique<FakeDrive>(8);
    // a program for $0801 and one with its own address $C000
    Drive->Files["PROG"] = {0x01, 0x08, 0x11, 0x22, 0x33};
    Drive->Files["CODE"] = {0x00, 0xC0, 0xA9, 0x01, 0x60};
  }
  void Command(const char* line) {
    Type(std::string(line) + "\n");
    RunFrames(5);
  }
};

TEST_F(DeviceTest, LoadWithSecondaryZeroGoesToTheCallersAddress) {
  Drive->Files["PROG"] = {0x00, 0x40, 0x11, 0x22, 0x33};  // its own address is ignored
  SetFile(8, 0, "PROG");
  Command("L");
  EXPECT_FALSE(ResultCarry());
  EXPECT_EQ(ResultXY(), 0x0804);  // one past the last byte
  EXPECT_EQ(Ram(0x0801), 0x11);
  EXPECT_EQ(Ram(0x0803), 0x33);
  EXPECT_EQ(Ram(0x4000), 0x00);
  EXPECT_GE(FindRow("SEARCHING FOR PROG"), 0);
  EXPECT_GE(FindRow("LOADING"), 0);
  EXPECT_EQ(ResultStatus(), 0x40);  // EOI: the end of the file
}

TEST_F(DeviceTest, LoadWithSecondaryOneGoesToTheFilesAddress) {
  SetFile(8, 1, "CODE");
  Command("L");
  EXPECT_FALSE(ResultCarry());
  EXPECT_EQ(ResultXY(), 0xC003);
  EXPECT_EQ(Ram(0xC000), 0xA9);
  EXPECT_EQ(Ram(0xC002), 0x60);
}

TEST_F(DeviceTest, LoadErrors) {
  struct Case {
    int Device;
    const char* Name;
    uint8_t Error;
  } cases[] = {
      {8, "NONE", 4},  // file not found
      {8, "", 8},      // missing file name
      {9, "PROG", 5},  // device not present
      {3, "PROG", 9},  // the screen cannot load
  };
  for (const auto& c : cases) {
    SetFile(c.Device, 0, c.Name);
    Command("L");
    EXPECT_TRUE(ResultCarry()) << c.Device << " " << c.Name;
    EXPECT_EQ(ResultA(), c.Error) << c.Device << " " << c.Name;
  }
  // the bus is left idle: a load after the errors works
  SetFile(8, 0, "PROG");
  Command("L");
  EXPECT_FALSE(ResultCarry());
  EXPECT_EQ(Ram(0x0801), 0x11);
}

TEST_F(DeviceTest, LoadOfAFileWithOnlyItsAddressLoadsNothing) {
  Drive->Files["EMPTY"] = {0x00, 0xC0};
  Ram(0xC000) = 0x77;
  SetFile(8, 1, "EMPTY");
  Command("L");
  EXPECT_FALSE(ResultCarry());
  EXPECT_EQ(ResultXY(), 0xC000);
  EXPECT_EQ(Ram(0xC000), 0x77);
}

TEST_F(DeviceTest, VerifyComparesWithoutWriting) {
  Ram(0x0801) = 0x11;
  Ram(0x0802) = 0x99;
  Ram(0x0803) = 0x33;
  SetFile(8, 0, "PROG");
  Ram(IoVerify) = 1;
  Command("L");
  EXPECT_FALSE(ResultCarry());
  EXPECT_EQ(ResultStatus() & 0x10, 0x10);  // a mismatch
  EXPECT_EQ(Ram(0x0802), 0x99);
  EXPECT_GE(FindRow("VERIFYING"), 0);
  Ram(0x0802) = 0x22;
  Command("L");
  EXPECT_EQ(ResultStatus() & 0x10, 0);
}

TEST_F(DeviceTest, SaveSendsAddressAndBytesThenLoadsBack) {
  for (int i = 0; i < 300; ++i) Ram(static_cast<uint16_t>(0x3000 + i)) = static_cast<uint8_t>(i * 7);
  Ram(SaveStart) = 0x00;
  Ram(SaveStart + 1) = 0x30;
  Ram(SaveEnd) = 0x2C;  // $312C: 300 bytes
  Ram(SaveEnd + 1) = 0x31;
  SetFile(8, 0, "DATA");
  Command("S");
  EXPECT_FALSE(ResultCarry());
  EXPECT_GE(FindRow("SAVING DATA"), 0);
  ASSERT_EQ(Drive->Files["DATA"].size(), 302u);
  EXPECT_EQ(Drive->Files["DATA"][0], 0x00);
  EXPECT_EQ(Drive->Files["DATA"][1], 0x30);
  EXPECT_EQ(Drive->Files["DATA"][301], static_cast<uint8_t>(299 * 7));
  EXPECT_EQ((std::vector<std::string>{Drive->Log.begin(), Drive->Log.begin() + 6}),
            (std::vector<std::string>{"LISTEN 8", "SECOND F1", "UNLSN", "LISTEN 8", "SECOND 61", "UNLSN"}));
}

TEST_F(DeviceTest, OpenChkinChrinReadsAFileToItsEnd) {
  Drive->Files["TEXT"] = {'H', 'I', 0x0D};
  SetFile(8, 2, "TEXT");
  Command("R");
  EXPECT_EQ(Ram(ReadCount), 3);
  EXPECT_EQ(Ram(0xC000), 'H');
  EXPECT_EQ(Ram(0xC002), 0x0D);
  EXPECT_EQ(ResultStatus(), 0x40);
  EXPECT_EQ(Ram(0x98), 0);  // closed again
  EXPECT_EQ((std::vector<std::string>{Drive->Log.begin(), Drive->Log.begin() + 5}),
            (std::vector<std::string>{"LISTEN 8", "SECOND F2", "UNLSN", "TALK 8", "TKSA 62"}));
  EXPECT_EQ(Drive->Log.back(), "UNLSN");  // CLOSE: LISTEN, SECOND E2, UNLSN
  EXPECT_EQ(Drive->Log[Drive->Log.size() - 2], "SECOND E2");
}

TEST_F(DeviceTest, OpenOnAnAbsentDeviceIsNotKept) {
  SetFile(9, 2, "TEXT");
  Command("R");
  EXPECT_TRUE(ResultCarry());
  EXPECT_EQ(ResultA(), 5);
  EXPECT_EQ(Ram(0x98), 0);
}

}  // namespace
}  // namespace kernaltest
