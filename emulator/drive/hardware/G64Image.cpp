/*
 * Converts between the bytes of a G64 file and a GcrDisk, without touching files itself. The
 * reader checks counts, offsets and lengths against the buffer before using them and builds the
 * disk in a local object, which replaces the caller's only at the very end. The writer lays out
 * the header, the offset table and the speed table, then appends a slot for each half track that
 * has bytes. Both number the table entries from 0, the same index that GcrDisk::Track takes.
 */
#include "emulator/drive/hardware/G64Image.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace emulator {

namespace {

constexpr char Signature[] = "GCR-1541";
constexpr size_t SignatureLength = 8;
constexpr size_t HeaderSize = 12;
constexpr size_t LongestTrack = 0x2000;  // a turn at the fastest density holds under 8 KiB

// Does no bounds check, so the caller must know that four bytes follow `at`. The top byte is made
// unsigned before its shift, to keep a value of $80 or more out of the sign bit of an int.
uint32_t Le32(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t Le16(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

bool LooksLikeG64(std::span<const uint8_t> bytes) {
  return bytes.size() >= SignatureLength && std::memcmp(bytes.data(), Signature, SignatureLength) == 0;
}

bool ReadG64(std::span<const uint8_t> bytes, GcrDisk& disk, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "G64 image: " + why;
    return false;
  };
  if (bytes.size() < HeaderSize || !LooksLikeG64(bytes)) return fail("no GCR-1541 signature");
  if (bytes[8] != 0) return fail("version " + std::to_string(bytes[8]) + " is not 0");
  const size_t count = bytes[9];
  // The upper limit also keeps result.Track(i) inside its array of 84.
  if (count == 0 || count > GcrDisk::HalfTracks) return fail("bad number of half tracks (" + std::to_string(count) + ")");
  const size_t maxSize = Le16(bytes, 10);
  if (maxSize == 0 || maxSize > LongestTrack) return fail("bad largest track size (" + std::to_string(maxSize) + ")");
  // Two tables of four bytes per half track follow the header; with 84 entries the track data can
  // start at 12 + 672 = 684.
  const size_t tablesEnd = HeaderSize + count * 8;
  if (bytes.size() < tablesEnd) return fail("the track tables run past the end of the file");
  GcrDisk result;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t offset = Le32(bytes, HeaderSize + i * 4);
    const uint32_t speed = Le32(bytes, HeaderSize + count * 4 + i * 4);
    if (offset == 0) continue;
    const std::string where = "half track " + std::to_string(i + 2);
    // The file holds at least the tables here, so size - 2 cannot wrap; the two bytes kept free
    // are the length word read next.
    if (offset < tablesEnd || offset > bytes.size() - 2) return fail(where + " lies outside the file");
    const size_t length = Le16(bytes, offset);
    if (length == 0 || length > maxSize) return fail(where + " has a bad length (" + std::to_string(length) + ")");
    // Cannot wrap after the offset check above. In a file of 1000 bytes, a track at 900 may hold
    // at most 98.
    if (length > bytes.size() - offset - 2) return fail(where + " runs past the end of the file");
    GcrTrack& track = result.Track(static_cast<int>(i));
    track.Bytes.assign(bytes.begin() + offset + 2, bytes.begin() + offset + 2 + length);
    // A map of zones per byte: the track's standard zone stands for it.
    track.Zone = static_cast<uint8_t>(speed <= 3 ? speed : GcrDisk::ZoneOfTrack(static_cast<int>(i / 2 + 1)));
  }
  disk = std::move(result);
  return true;
}

std::vector<uint8_t> WriteG64(const GcrDisk& disk) {
  // All slots share one size, so a track longer than the usual maximum (the reader takes up to
  // 8192 bytes) widens every slot.
  size_t slot = GcrDisk::MaxTrackBytes;
  for (int i = 0; i < GcrDisk::HalfTracks; ++i) slot = std::max(slot, disk.Track(i).Bytes.size());
  const size_t count = GcrDisk::HalfTracks;
  const size_t tablesEnd = HeaderSize + count * 8;
  // The tables start as zeros, so a half track skipped below keeps offset 0, which marks it as
  // absent.
  std::vector<uint8_t> out(tablesEnd);
  std::memcpy(out.data(), Signature, SignatureLength);
  out[8] = 0;
  out[9] = static_cast<uint8_t>(count);
  out[10] = static_cast<uint8_t>(slot);
  out[11] = static_cast<uint8_t>(slot >> 8);
  for (size_t i = 0; i < count; ++i) {
    const GcrTrack& track = disk.Track(static_cast<int>(i));
    Put32(out, HeaderSize + count * 4 + i * 4, track.Zone);
    if (track.Bytes.empty()) continue;
    // The offset is the end of the file so far and points at the length word, not at the data.
    // With slots of 7928 bytes the first track lands at 684, the second at 684 + 2 + 7928 = 8614.
    const size_t at = out.size();
    Put32(out, HeaderSize + i * 4, static_cast<uint32_t>(at));
    out.resize(at + 2 + slot, 0);
    out[at] = static_cast<uint8_t>(track.Bytes.size());
    out[at + 1] = static_cast<uint8_t>(track.Bytes.size() >> 8);
    std::copy(track.Bytes.begin(), track.Bytes.end(), out.begin() + at + 2);
  }
  return out;
}

}  // namespace emulator
