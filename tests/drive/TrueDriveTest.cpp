// The drive with its disk: the processor writes a data block through the write electronics,
// the changed stream goes back into the D64 file when the disk leaves the drive, a sector
// that no longer reads is named and keeps its old contents, and bad images are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "emulator/chips/C64Board.h"
#include "emulator/drive/D64ImageFile.h"
#include "emulator/drive/hardware/G64Image.h"
#include "emulator/drive/hardware/Gcr.h"
#include "emulator/drive/hardware/TrueDrive.h"

namespace {

using emulator::D64Image;
using emulator::GcrDisk;

// Runs a TrueDrive on real image files in a temporary folder and checks what reaches the file, and
// when. The fixture writes a random D64, loads the test ROM and inserts the disk; each test then
// changes the bit stream, through the drive's processor or directly, or offers another image.
// Changes live in Drive.Disk, marked by Modified, until Flush or Eject carries them to the file.
// The tests therefore judge the result by reading the file again.
std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TrueDriveTest : public ::testing::Test {
 protected:
  // The process id and test name keep tests running side by side out of each other's folders. The
  // image has to be on disk before Insert can open it.
  void SetUp() override {
    Folder = std::filesystem::temp_directory_path() /
             ("truedrive-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(Folder);
    std::mt19937 random(99);
    std::vector<uint8_t> bytes(D64Image::ImageSize);
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    ASSERT_TRUE(Original.Assign(bytes, nullptr));
    Path = (Folder / "disk.d64").string();
    std::string error;
    ASSERT_TRUE(emulator::WriteD64File(Path, Original, &error)) << error;
    ASSERT_TRUE(Drive.LoadRom(FileBytes(DRIVE_TEST_ROM_DIR "/drivetest.rom"), &error)) << error;
    ASSERT_TRUE(Drive.Insert(Path, &error)) << error;
  }
  void TearDown() override { std::filesystem::remove_all(Folder); }
  // Reads the file and not the drive's copy, so it shows only what has really been written back.
  D64Image ReadBack() {
    D64Image image;
    std::string error;
    EXPECT_TRUE(emulator::ReadD64File(Path, image, nullptr, &error)) << error;
    return image;
  }

  std::filesystem::path Folder;
  std::string Path;
  D64Image Original;
  emulator::C64Board Board;
  // Declared after Board, which it refers to, so it is built later and destroyed first.
  emulator::TrueDrive Drive{Board};
};

TEST_F(TrueDriveTest, ProcessorWritesADataBlockThatGoesBackIntoTheD64) {
  std::array<uint8_t, 260> block{};
  block[0] = 0x07;
  uint8_t sum = 0;
  // The assignment runs first and its value goes into the sum. The bytes take all 256 values once,
  // so the checksum comes to 0.
  for (int i = 0; i < 256; ++i) sum ^= block[1 + i] = static_cast<uint8_t>(0xA0 ^ i);
  block[257] = sum;
  auto& ram = Drive.Drive.Ram;
  // Each 4 bytes go to the next 5 in RAM: i = 4 lands at 0x405, and the 65th group, i = 256, at
  // 0x540.
  for (int i = 0; i < 260; i += 4) emulator::gcr::EncodeGroup(&block[i], &ram[0x400 + i / 4 * 5]);
  Drive.Drive.Cpu.PC = 0xC00F;
  Drive.Drive.RunUntil(Drive.Drive.Cycles() + 400000);
  ASSERT_EQ(ram[2], 1) << "the routine finished";
  uint8_t header[8];
  // Which sector gets overwritten depends on where the disk stood, so the test learns it from the
  // header the routine left at 0x300.
  ASSERT_TRUE(emulator::gcr::DecodeGroup(&ram[0x300], header));
  ASSERT_TRUE(emulator::gcr::DecodeGroup(&ram[0x305], header + 4));
  ASSERT_EQ(header[3], 18);
  const int sector = header[2];
  EXPECT_TRUE(Drive.Disk.Modified);
  EXPECT_EQ(ReadBack().Bytes(), Original.Bytes()) << "nothing is written while the disk is in";

  std::string error;
  EXPECT_TRUE(Drive.Eject(&error)) << error;
  const D64Image after = ReadBack();
  EXPECT_TRUE(std::equal(block.begin() + 1, block.begin() + 257, after.Sector(18, sector)));
  D64Image expected = Original;
  std::copy(block.begin() + 1, block.begin() + 257, expected.MutableSector(18, sector));
  EXPECT_EQ(after.Bytes(), expected.Bytes()) << "every other sector is as it was";
}

TEST_F(TrueDriveTest, SectorThatNoLongerReadsIsNamedAndKeepsItsContents) {
  auto& stream = Drive.Disk.Track(GcrDisk::IndexOfTrack(6)).Bytes;
  // With 366 bytes to a sector, this hits ten bytes inside sector 7, from 2662 to 2671. Zeros are
  // no group code, so the sector fails with error 23.
  std::fill(stream.begin() + 7 * 366 + 100, stream.begin() + 7 * 366 + 110, 0x00);
  // The stream was changed behind the write electronics' back, so the mark they would leave is set
  // by hand.
  Drive.Disk.Modified = true;
  std::string error;
  EXPECT_FALSE(Drive.Flush(&error));
  EXPECT_NE(error.find("6/7 (23)"), std::string::npos) << error;
  EXPECT_EQ(ReadBack().Bytes(), Original.Bytes());
}

TEST_F(TrueDriveTest, G64IsWrittenBackWhenTheDiskLeaves) {
  const std::string g64 = (Folder / "disk.g64").string();
  std::string error;
  ASSERT_TRUE(emulator::WriteDiskImageFile(g64, emulator::WriteG64(GcrDisk::FromD64(Original)), &error)) << error;
  ASSERT_TRUE(Drive.Insert(g64, &error)) << error;
  auto& stream = Drive.Disk.Track(GcrDisk::IndexOfTrack(30)).Bytes;
  stream.resize(6000, 0x55);  // a track no D64 can hold
  Drive.Disk.Modified = true;
  EXPECT_TRUE(Drive.Eject(&error)) << error;
  GcrDisk back;
  // Reading the file itself proves that Eject wrote it; 6000 bytes could not have come from the
  // D64 layout.
  ASSERT_TRUE(emulator::ReadG64(FileBytes(g64), back, &error)) << error;
  EXPECT_EQ(back.Track(GcrDisk::IndexOfTrack(30)).Bytes.size(), 6000u);
}

TEST_F(TrueDriveTest, ReadOnlyImageIsWriteProtected) {
  // Replaces the whole set of permissions, which drops the write bits; the disk is then inserted
  // again under the new ones.
  std::filesystem::permissions(Path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  std::string error;
  ASSERT_TRUE(Drive.Insert(Path, &error)) << error;
  EXPECT_EQ(Drive.Drive.Via2.Read(emulator::Via6522::Orb) & 0x10, 0);
  Drive.Drive.Cpu.PC = 0xC00F;  // the block writer: the write current does nothing
  Drive.Drive.RunUntil(Drive.Drive.Cycles() + 400000);
  // The routine ran to its end, so an unmodified disk is due to the write protection and not to a
  // stalled program.
  EXPECT_EQ(Drive.Drive.Ram[2], 1);
  EXPECT_FALSE(Drive.Disk.Modified);
  EXPECT_TRUE(Drive.Eject(&error)) << error;
}

TEST_F(TrueDriveTest, BadImageIsRefusedAndTheDiskStays) {
  const std::string bad = (Folder / "bad.g64").string();
  // The temporary stream closes at the end of this statement, so the text is in the file before
  // Insert reads it.
  std::ofstream(bad, std::ios::binary) << "GCR-1541 and then nothing sensible";
  std::string error;
  EXPECT_FALSE(Drive.Insert(bad, &error));
  EXPECT_NE(error.find("G64 image"), std::string::npos) << error;
  EXPECT_EQ(Drive.Path(), Path);
  const std::string notD64 = (Folder / "short.d64").string();
  std::ofstream(notD64, std::ios::binary) << "short";
  EXPECT_FALSE(Drive.Insert(notD64, &error));
  EXPECT_EQ(Drive.Path(), Path);
}

}  // namespace
