// The disk as a bit stream: the group code, a D64 laid out as the 1541 writes it and read
// back byte for byte, the faults an image's error bytes stand for, and damage found.
#include <gtest/gtest.h>

#include <random>

#include "emulator/drive/D64Image.h"
#include "emulator/drive/hardware/Gcr.h"
#include "emulator/drive/hardware/GcrDisk.h"

namespace {

using emulator::D64Image;
using emulator::GcrDisk;

D64Image RandomImage(unsigned seed, bool withErrors = false) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(withErrors ? D64Image::ImageWithErrorsSize : D64Image::ImageSize);
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  if (withErrors) std::fill(bytes.begin() + D64Image::ImageSize, bytes.end(), 1);
  D64Image image;
  std::string error;
  EXPECT_TRUE(image.Assign(bytes, &error)) << error;
  return image;
}

TEST(Gcr, EveryByteRoundTripsAndNoCodeHasRunsOfZeros) {
  for (int n = 0; n < 16; ++n) {
    EXPECT_EQ(emulator::gcr::Decode[emulator::gcr::Encode[n]], n);
    EXPECT_NE(emulator::gcr::Encode[n] & 0x18, 0) << "at most one zero in front";
  }
  for (int b = 0; b < 256; ++b) {
    const uint8_t in[4] = {static_cast<uint8_t>(b), static_cast<uint8_t>(~b), 0x00, 0xFF};
    uint8_t code[5], out[4];
    emulator::gcr::EncodeGroup(in, code);
    ASSERT_TRUE(emulator::gcr::DecodeGroup(code, out));
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), std::vector<uint8_t>(in, in + 4));
  }
  // The known code of $08 $00 ... : 01010 01001 then 01010s.
  const uint8_t header[4] = {0x08, 0x00, 0x00, 0x00};
  uint8_t code[5];
  emulator::gcr::EncodeGroup(header, code);
  EXPECT_EQ(code[0], 0x52);
  EXPECT_EQ(code[1], 0x54);
  const uint8_t bad[5] = {0x00, 0x00, 0x00, 0x00, 0x00};
  uint8_t out[4];
  EXPECT_FALSE(emulator::gcr::DecodeGroup(bad, out));
}

TEST(GcrDisk, FullDiskRoundTripIsByteExact) {
  const D64Image original = RandomImage(1541);
  const GcrDisk disk = GcrDisk::FromD64(original);
  for (int track = 1; track <= 35; ++track) {
    const auto& stream = disk.Track(GcrDisk::IndexOfTrack(track));
    EXPECT_EQ(static_cast<int>(stream.Bytes.size()), GcrDisk::TrackBytesOfZone(GcrDisk::ZoneOfTrack(track))) << track;
  }
  EXPECT_TRUE(disk.Track(1).Bytes.empty()) << "half tracks stay empty";
  D64Image back;
  std::vector<emulator::SectorFault> faults;
  EXPECT_TRUE(disk.ToD64(back, &faults));
  EXPECT_TRUE(faults.empty());
  EXPECT_EQ(back.Bytes(), original.Bytes());
}

TEST(GcrDisk, SectorAcrossTheTrackStartReadsBack) {
  D64Image original = RandomImage(7);
  GcrDisk disk = GcrDisk::FromD64(original);
  // Turn track 18 so that sector 0's data block straddles the start, and shift it by three
  // bits so nothing is byte aligned.
  auto& bytes = disk.Track(GcrDisk::IndexOfTrack(18)).Bytes;
  std::rotate(bytes.begin(), bytes.begin() + 100, bytes.end());
  std::vector<uint8_t> shifted(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i)
    shifted[i] = static_cast<uint8_t>(bytes[i] >> 3 | bytes[(i + bytes.size() - 1) % bytes.size()] << 5);
  bytes = shifted;
  D64Image back;
  EXPECT_TRUE(disk.ToD64(back, nullptr));
  EXPECT_EQ(back.Bytes(), original.Bytes());
}

TEST(GcrDisk, ErrorBytesBecomeTheFaultsTheyName) {
  D64Image image = RandomImage(64, true);
  auto bytes = image.Bytes();
  struct Case {
    int Track, Sector;
    uint8_t Code;
    int Expected;  // what reading the stream finds
  };
  const Case cases[] = {{1, 0, 0x02, 20}, {1, 5, 0x04, 22}, {17, 3, 0x05, 23}, {20, 1, 0x09, 27}, {35, 16, 0x0B, 0}};
  for (const auto& c : cases) bytes[D64Image::ImageSize + D64Image::SectorIndex(c.Track, c.Sector)] = c.Code;
  std::string error;
  ASSERT_TRUE(image.Assign(bytes, &error));
  const GcrDisk disk = GcrDisk::FromD64(image);
  std::vector<std::array<uint8_t, 256>> data;
  std::vector<int> errors;
  for (const auto& c : cases) {
    emulator::ReadTrack(disk.Track(GcrDisk::IndexOfTrack(c.Track)), c.Track, data, errors);
    EXPECT_EQ(errors[c.Sector], c.Expected) << c.Track << "/" << c.Sector;
  }
  // The faults the image records are no loss when it is read back.
  D64Image back = image;
  EXPECT_TRUE(disk.ToD64(back, nullptr));
}

TEST(GcrDisk, DamagedSectorIsReportedAndKeepsItsOldContents) {
  const D64Image original = RandomImage(3);
  GcrDisk disk = GcrDisk::FromD64(original);
  // Overwrite the middle of track 5's third sector with bytes that are no group code.
  auto& bytes = disk.Track(GcrDisk::IndexOfTrack(5)).Bytes;
  std::fill(bytes.begin() + 2 * 366 + 200, bytes.begin() + 2 * 366 + 210, 0x00);
  D64Image back = RandomImage(4);
  const std::vector<uint8_t> before(back.Sector(5, 2), back.Sector(5, 2) + 256);
  std::vector<emulator::SectorFault> faults;
  EXPECT_FALSE(disk.ToD64(back, &faults));
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].Track, 5);
  EXPECT_EQ(faults[0].Sector, 2);
  EXPECT_EQ(faults[0].Error, 23);
  EXPECT_EQ(std::vector<uint8_t>(back.Sector(5, 2), back.Sector(5, 2) + 256), before);
  EXPECT_TRUE(std::equal(back.Sector(5, 3), back.Sector(5, 3) + 256, original.Sector(5, 3)));
}

}  // namespace
