#include "emulator/drive/D64Image.h"

#include <algorithm>
#include <cstdio>

namespace emulator {

namespace {

// The first linear sector of each track (index 0 unused), built from the zone table.
constexpr std::array<int, D64Image::Tracks + 2> TrackStarts = [] {
  std::array<int, D64Image::Tracks + 2> starts{};
  int at = 0;
  for (int track = 1; track <= D64Image::Tracks + 1; ++track) {
    starts[track] = at;
    at += track <= 17 ? 21 : track <= 24 ? 19 : track <= 30 ? 18 : 17;
  }
  return starts;
}();
static_assert(TrackStarts[D64Image::Tracks + 1] == D64Image::SectorCount);

// Error block codes of the D64 format and the DOS errors they stand for.
int ErrorNumber(uint8_t code) {
  switch (code) {
    case 0x02:
      return 20;  // header block not found
    case 0x03:
      return 21;  // no sync
    case 0x04:
      return 22;  // data block not present
    case 0x05:
      return 23;  // data checksum
    case 0x06:
      return 24;  // byte decoding
    case 0x07:
      return 25;  // write verify
    case 0x08:
      return 26;  // write protect
    case 0x09:
      return 27;  // header checksum
    case 0x0A:
      return 28;  // long data block
    case 0x0B:
      return 29;  // disk id mismatch
    case 0x0F:
      return 74;  // drive not ready
    case 0x10:
      return 24;  // byte decoding
    default:
      return 0;  // 0x00 and 0x01 mean "no error"; unknown codes read fine
  }
}

}  // namespace

int D64Image::SectorsOnTrack(int track) {
  if (track < 1 || track > Tracks) return 0;
  return TrackStarts[track + 1] - TrackStarts[track];
}

int D64Image::SectorIndex(int track, int sector) {
  if (sector < 0 || sector >= SectorsOnTrack(track)) return -1;
  return TrackStarts[track] + sector;
}

D64Image::D64Image() : Data(ImageSize, 0) {}

bool D64Image::Assign(std::span<const uint8_t> bytes, std::string* error) {
  if (bytes.size() != ImageSize && bytes.size() != ImageWithErrorsSize) {
    if (error) {
      char text[128];
      std::snprintf(text, sizeof text, "not a D64 image: %zu bytes (a 35-track image has %zu or %zu)",
                    bytes.size(), ImageSize, ImageWithErrorsSize);
      *error = text;
    }
    return false;
  }
  Data.assign(bytes.begin(), bytes.begin() + ImageSize);
  HasErrors = bytes.size() == ImageWithErrorsSize;
  Errors.fill(0);
  if (HasErrors) std::copy(bytes.begin() + ImageSize, bytes.end(), Errors.begin());
  Dirty = false;
  return true;
}

std::vector<uint8_t> D64Image::Bytes() const {
  std::vector<uint8_t> bytes(Data);
  if (HasErrors) bytes.insert(bytes.end(), Errors.begin(), Errors.end());
  return bytes;
}

const uint8_t* D64Image::Sector(int track, int sector) const {
  return Data.data() + static_cast<size_t>(SectorIndex(track, sector)) * SectorSize;
}

uint8_t* D64Image::MutableSector(int track, int sector) {
  Dirty = true;
  return Data.data() + static_cast<size_t>(SectorIndex(track, sector)) * SectorSize;
}

int D64Image::ReadError(int track, int sector) const {
  const int index = SectorIndex(track, sector);
  if (!HasErrors || index < 0) return 0;
  return ErrorNumber(Errors[index]);
}

void D64Image::ClearErrors() {
  if (HasErrors) Dirty = true;
  Errors.fill(0);
}

}  // namespace emulator
