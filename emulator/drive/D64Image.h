#pragma once
// A 1541 disk image in the D64 format: 35 tracks of 256-byte sectors (21, 19, 18 and 17
// sectors per track in the four speed zones), 683 sectors in all, optionally followed by one
// error byte per sector. Every access is checked against the geometry, so a corrupt link
// can never reach outside the image.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace emulator {

class D64Image {
 public:
  static constexpr int Tracks = 35;
  static constexpr int SectorSize = 256;
  static constexpr int SectorCount = 683;
  static constexpr size_t ImageSize = SectorCount * SectorSize;           // 174848
  static constexpr size_t ImageWithErrorsSize = ImageSize + SectorCount;  // 175531

  // Sectors on a track, 0 for a track outside 1-35.
  static int SectorsOnTrack(int track);
  // The linear index of a sector, or -1 when track or sector does not exist.
  static int SectorIndex(int track, int sector);
  static bool ValidSector(int track, int sector) { return SectorIndex(track, sector) >= 0; }

  // An image of zeros (not yet formatted).
  D64Image();

  // Takes the bytes of an image file; a size other than the two D64 sizes is refused with a
  // message and leaves the image unchanged.
  bool Assign(std::span<const uint8_t> bytes, std::string* error);
  // The image file's bytes: the sectors, and the error bytes when the image had them.
  std::vector<uint8_t> Bytes() const;

  // Sector data; the track and sector must exist (ValidSector).
  const uint8_t* Sector(int track, int sector) const;
  uint8_t* MutableSector(int track, int sector);

  // The DOS error number a read of this sector gives from the error block (20-29, 74),
  // or 0 when it reads fine.
  int ReadError(int track, int sector) const;
  bool HasErrorBytes() const { return HasErrors; }
  // Forgets all recorded errors (a format writes every sector anew).
  void ClearErrors();

  // Set by every write since the last MarkClean().
  bool Modified() const { return Dirty; }
  void MarkClean() { Dirty = false; }

 private:
  std::vector<uint8_t> Data;
  std::array<uint8_t, SectorCount> Errors{};
  bool HasErrors = false;
  bool Dirty = false;
};

}  // namespace emulator
