// G64 images: a whole disk through G64 and back byte for byte, a track of our own making
// (its own length and block size) kept and read by the drive's processor, and bad files
// refused with a reason.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "emulator/drive/hardware/DriveBoard.h"
#include "emulator/drive/hardware/Gcr.h"
#include "emulator/drive/hardware/G64Image.h"

namespace {

using emulator::D64Image;
using emulator::GcrDisk;

// Takes disks built in memory through the G64 writer and reader and compares what comes out. A
// seeded random D64 becomes a GcrDisk, then a G64 file, then a second GcrDisk and a D64 again. A
// hand-built track takes the same path and is then read by a DriveBoard running a small test ROM.
// The refused files are mostly damaged copies of one good file.
D64Image RandomImage(unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(D64Image::ImageSize);
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  D64Image image;
  image.Assign(bytes, nullptr);
  return image;
}

TEST(G64Image, DiskRoundTripsThroughG64) {
  const D64Image original = RandomImage(64);
  const std::vector<uint8_t> file = emulator::WriteG64(GcrDisk::FromD64(original));
  EXPECT_TRUE(emulator::LooksLikeG64(file));
  GcrDisk disk;
  std::string error;
  ASSERT_TRUE(emulator::ReadG64(file, disk, &error)) << error;
  EXPECT_EQ(disk.Track(GcrDisk::IndexOfTrack(1)).Zone, 3);
  EXPECT_EQ(disk.Track(GcrDisk::IndexOfTrack(35)).Zone, 0);
  D64Image back;
  EXPECT_TRUE(disk.ToD64(back, nullptr));
  EXPECT_EQ(back.Bytes(), original.Bytes());
  // Also covers what the D64 comparison cannot see, such as the bytes between the sectors.
  EXPECT_EQ(emulator::WriteG64(disk), file);
}

// Track 18 of 7000 bytes holding one block of 400 bytes after its SYNC: a D64 cannot hold it,
// a G64 keeps it, and the drive reads it at the speed its length gives.
TEST(G64Image, NonStandardTrackIsKeptAndReadByTheDrive) {
  GcrDisk made;
  auto& track = made.Track(GcrDisk::IndexOfTrack(18));
  track.Zone = 2;
  track.Bytes.assign(5, 0xFF);
  std::vector<uint8_t> block(400);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7 + 3);
  block[0] = 0x4B;  // a mark of our own
  std::vector<uint8_t> code;
  // Four bytes become five of group code, so 400 bytes give 100 groups and 500 code bytes. The
  // block's length must stay a multiple of four, or the last group would read past its end.
  for (size_t i = 0; i < block.size(); i += 4) {
    uint8_t group[5];
    emulator::gcr::EncodeGroup(&block[i], group);
    code.insert(code.end(), group, group + 5);
  }
  track.Bytes.insert(track.Bytes.end(), code.begin(), code.end());
  // After 5 SYNC bytes and 500 code bytes come 6495 of 0x55, whose alternating bits cannot form a
  // second SYNC.
  track.Bytes.resize(7000, 0x55);

  GcrDisk disk;
  std::string error;
  ASSERT_TRUE(emulator::ReadG64(emulator::WriteG64(made), disk, &error)) << error;
  ASSERT_EQ(disk.Track(GcrDisk::IndexOfTrack(18)).Bytes, track.Bytes);

  std::ifstream in(DRIVE_TEST_ROM_DIR "/drivetest.rom", std::ios::binary);
  const std::vector<uint8_t> rom{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  emulator::DriveBoard drive;
  ASSERT_TRUE(drive.LoadRom(rom, &error)) << error;
  drive.Reset();
  drive.Mechanics.Insert(&disk, true);
  drive.Cpu.PC = 0xC000;  // read the 256 bytes after a SYNC
  // A turn takes about 200000 cycles at 1 MHz and 300 turns a minute, so the SYNC comes round
  // wherever the head starts.
  drive.RunUntil(drive.Cycles() + 250000);
  // RAM holds the bytes still in group code, hence the comparison with code and not with block.
  EXPECT_TRUE(std::equal(code.begin(), code.begin() + 256, drive.Ram.begin() + 0x300));
  EXPECT_EQ(drive.Via2.Read(emulator::Via6522::Orb) & 0x10, 0) << "write protect senses the read-only file";
}

TEST(G64Image, BadFilesAreRefusedWithAReason) {
  const std::vector<uint8_t> good = emulator::WriteG64(GcrDisk::FromD64(RandomImage(1)));
  auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
    auto copy = good;
    std::copy(bytes.begin(), bytes.end(), copy.begin() + at);
    return copy;
  };
  const size_t firstOffset = 12;
  // Offsets are stored low byte first, and three bytes suffice for a file this small. The offset
  // leads to the track's two-byte length, with its data behind it.
  const uint32_t track1 = good[firstOffset] | good[firstOffset + 1] << 8 | good[firstOffset + 2] << 16;
  struct Case {
    const char* Name;
    std::vector<uint8_t> Bytes;
    const char* Reason;
  };
  // Numbers here are low byte first too: {0xFF, 0x7F} is a length of 32767, and {0x10, 0, 0, 0} is
  // offset 16, inside the table that starts at 12.
  const Case cases[] = {
      {"empty", {}, "signature"},
      {"foreign", std::vector<uint8_t>(good.begin() + 1, good.end()), "signature"},
      {"version", with(8, {1}), "version"},
      {"no tracks", with(9, {0}), "number of half tracks"},
      {"too many tracks", with(9, {200}), "number of half tracks"},
      {"tables cut", std::vector<uint8_t>(good.begin(), good.begin() + 100), "tables"},
      {"offset outside", with(firstOffset, {0xFF, 0xFF, 0xFF, 0x00}), "outside the file"},
      {"offset into tables", with(firstOffset, {0x10, 0, 0, 0}), "outside the file"},
      {"zero length", with(track1, {0, 0}), "bad length"},
      {"longer than the largest", with(track1, {0xFF, 0x7F}), "bad length"},
      {"track cut", std::vector<uint8_t>(good.begin(), good.begin() + track1 + 100), "past the end"},
  };
  for (const auto& c : cases) {
    GcrDisk disk;
    // Three marker bytes show whether a refused file has touched the disk.
    disk.Track(0).Bytes = {1, 2, 3};
    std::string error;
    EXPECT_FALSE(emulator::ReadG64(c.Bytes, disk, &error)) << c.Name;
    EXPECT_NE(error.find(c.Reason), std::string::npos) << c.Name << ": " << error;
    EXPECT_EQ(disk.Track(0).Bytes.size(), 3u) << c.Name << ": the disk stays as it was";
  }
}

}  // namespace
