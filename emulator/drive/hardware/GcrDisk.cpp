/*
 * Turns sectors into the bit stream of a track and finds them again in one. FromD64 hands the
 * sectors and error bytes of each whole track to LayOutTrack; ToD64 goes back through ReadTrack,
 * which goes by sync marks and not by byte positions, so a stream shifted by some bits still
 * decodes. Sector states travel both ways as DOS error numbers, which lets ToD64 tell a fault the
 * image records from a new one.
 */
#include "emulator/drive/hardware/GcrDisk.h"

#include <algorithm>

#include "emulator/drive/hardware/Gcr.h"

namespace emulator {

namespace {

constexpr int SyncBytes = 5;
constexpr int HeaderGapBytes = 9;
constexpr int HeaderGcrBytes = 10;
constexpr int DataGcrBytes = 325;
// 354 bytes, without the gap that follows the sector. The 10 and 325 are the 8 header bytes and
// 260 data bytes after GCR.
constexpr int SectorBytes = SyncBytes + HeaderGcrBytes + HeaderGapBytes + SyncBytes + DataGcrBytes;
constexpr uint8_t GapByte = 0x55;
constexpr uint8_t HeaderMark = 0x08;
constexpr uint8_t DataMark = 0x07;

// `count` must be a multiple of 4, since a group is always read whole.
void AppendGcr(std::vector<uint8_t>& out, const uint8_t* bytes, int count) {
  for (int i = 0; i < count; i += 4) {
    uint8_t group[5];
    gcr::EncodeGroup(bytes + i, group);
    out.insert(out.end(), group, group + 5);
  }
}

// Bits of a track stream, read round and round.
class BitReader {
 public:
  // Keeps a reference, so the bytes must outlive the reader. They must not be empty either,
  // because Bit takes the position modulo Total.
  explicit BitReader(const std::vector<uint8_t>& bytes) : Bytes(bytes), Total(bytes.size() * 8) {}
  int Bit(size_t position) const {
    position %= Total;
    return (Bytes[position >> 3] >> (7 - (position & 7))) & 1;
  }
  uint8_t Byte(size_t position) const {
    uint8_t value = 0;
    for (int i = 0; i < 8; ++i) value = static_cast<uint8_t>(value << 1 | Bit(position + i));
    return value;
  }
  // Decodes `count` bytes (a multiple of 4) from the GCR that starts at a bit position.
  bool Decode(size_t position, uint8_t* out, int count) const {
    bool valid = true;
    for (int i = 0; i < count; i += 4) {
      uint8_t group[5];
      for (int j = 0; j < 5; ++j) group[j] = Byte(position + (i / 4 * 5 + j) * 8);
      // The decoding stands before `&& valid` so that groups after a bad one are still filled.
      valid = gcr::DecodeGroup(group, out + i) && valid;
    }
    return valid;
  }
  size_t Size() const { return Total; }

 private:
  const std::vector<uint8_t>& Bytes;
  size_t Total;
};

}  // namespace

int GcrDisk::ZoneOfTrack(int track) {
  if (track <= 17) return 3;
  if (track <= 24) return 2;
  if (track <= 30) return 1;
  return 0;
}

int GcrDisk::TrackBytesOfZone(int zone) {
  // One turn at 300 rpm lasts 200000 drive cycles; divided by the zone's cycles per byte, zone 3
  // gives 200000 / 26 = 7692.
  static constexpr int bytes[4] = {6250, 6666, 7142, 7692};
  return bytes[zone & 3];
}

GcrTrack LayOutTrack(int track, const uint8_t id[2], const uint8_t* const* sectors, const uint8_t* errors) {
  GcrTrack result;
  result.Zone = static_cast<uint8_t>(GcrDisk::ZoneOfTrack(track));
  const int count = D64Image::SectorsOnTrack(track);
  const int length = GcrDisk::TrackBytesOfZone(result.Zone);
  // Spare bytes for the gaps between sectors: track 1 has 21 sectors, so 7692 - 21 * 354 = 258.
  const int gapTotal = length - count * SectorBytes;
  auto& out = result.Bytes;
  out.reserve(length);
  for (int s = 0; s < count; ++s) {
    const int error = errors ? errors[s] : 0;
    // For error 21 both syncs of the sector become gap bytes. ReadTrack then finds no block there
    // and reports 20, which ToD64 accepts for a recorded 21.
    const uint8_t sync = error == 21 ? GapByte : 0xFF;
    out.insert(out.end(), SyncBytes, sync);
    uint8_t header[8] = {HeaderMark, 0, static_cast<uint8_t>(s), static_cast<uint8_t>(track), id[1], id[0], 0x0F, 0x0F};
    // Must come before the checksum: the header stays valid and only its ID is wrong. Error 27
    // flips the checksum afterwards for the opposite effect.
    if (error == 29) header[4] ^= 0xFF;
    header[1] = static_cast<uint8_t>(header[2] ^ header[3] ^ header[4] ^ header[5]);
    if (error == 20) header[0] = 0;
    if (error == 27) header[1] ^= 0xFF;
    AppendGcr(out, header, 8);
    out.insert(out.end(), HeaderGapBytes, GapByte);
    out.insert(out.end(), SyncBytes, sync);
    uint8_t block[260];
    block[0] = error == 22 ? 0 : DataMark;
    std::copy(sectors[s], sectors[s] + 256, block + 1);
    uint8_t sum = 0;
    for (int i = 0; i < 256; ++i) sum ^= sectors[s][i];
    block[257] = error == 23 ? static_cast<uint8_t>(sum ^ 0xFF) : sum;
    // Mark, data and checksum make 258 bytes; two more complete the last group of four.
    block[258] = block[259] = 0;
    AppendGcr(out, block, 260);
    // The gap after the sector: the track's spare bytes spread evenly.
    const int gap = gapTotal * (s + 1) / count - gapTotal * s / count;
    // The differences of the rounded shares add up exactly: 258 spare bytes over 21 sectors give
    // gaps of 12 or 13, and the track ends at its full length.
    out.insert(out.end(), gap, GapByte);
  }
  return result;
}

// Scans bit by bit for syncs and decodes the block behind each. A sector's error only moves
// towards success: 20 until a header is seen, 27 for a bad header checksum, 22 once a good header
// is found, 23 for a bad data block, 0 when read.
void ReadTrack(const GcrTrack& stream, int track, std::vector<std::array<uint8_t, 256>>& data, std::vector<int>& error) {
  const int count = D64Image::SectorsOnTrack(track);
  data.assign(count, {});
  error.assign(count, 20);
  if (stream.Bytes.empty()) return;
  const BitReader bits(stream.Bytes);
  // Once round plus the longest block, so that a sector across the track's start is read too.
  const size_t end = bits.Size() + (SyncBytes + DataGcrBytes + 4) * 8;
  int ones = 0;
  int headerSector = -1;  // the sector of the last good header, until its data block
  for (size_t position = 0; position < end; ++position) {
    if (bits.Bit(position)) {
      ++ones;
      continue;
    }
    // The zero that ends a run of ten or more ones is already the first bit of the block: both
    // marks have a high nybble of 0, whose code 01010 starts with a zero. Decoding therefore
    // starts at this position.
    const bool afterSync = ones >= 10;
    ones = 0;
    if (!afterSync) continue;
    uint8_t first[4];
    bits.Decode(position, first, 4);
    if (first[0] == HeaderMark) {
      uint8_t header[8];
      const bool valid = bits.Decode(position, header, 8);
      // Forgets the previous header first, or a bad one here would let the next data block go to
      // the wrong sector.
      headerSector = -1;
      // The sector number indexes `data` and `error`, so it must be below `count`.
      if (!valid || header[3] != track || header[2] >= count) continue;
      const int s = header[2];
      if ((header[1] ^ header[2] ^ header[3] ^ header[4] ^ header[5]) != 0) {
        if (error[s] == 20) error[s] = 27;
        continue;
      }
      headerSector = s;
      if (error[s] == 20 || error[s] == 27) error[s] = 22;
    } else if (headerSector >= 0) {
      const int s = headerSector;
      // A header serves one block only, whether that block turns out good or not.
      headerSector = -1;
      // The scan overlaps the track's start, so a sector can pass twice; the first good copy
      // stays.
      if (first[0] != DataMark || error[s] == 0) continue;
      uint8_t block[260];
      const bool valid = bits.Decode(position, block, 260);
      uint8_t sum = 0;
      for (int i = 1; i <= 256; ++i) sum ^= block[i];
      if (!valid || sum != block[257]) {
        error[s] = 23;
        continue;
      }
      std::copy(block + 1, block + 257, data[s].begin());
      error[s] = 0;
    }
  }
}

GcrDisk GcrDisk::FromD64(const D64Image& image) {
  GcrDisk disk;
  const uint8_t* bam = image.Sector(18, 0);
  // The disk ID comes from the BAM sector and goes into every header.
  const uint8_t id[2] = {bam[0xA2], bam[0xA3]};
  for (int track = 1; track <= D64Image::Tracks; ++track) {
    const uint8_t* sectors[21];
    uint8_t errors[21] = {};
    const int count = D64Image::SectorsOnTrack(track);
    for (int s = 0; s < count; ++s) {
      sectors[s] = image.Sector(track, s);
      errors[s] = static_cast<uint8_t>(image.ReadError(track, s));
    }
    disk.Tracks[IndexOfTrack(track)] = LayOutTrack(track, id, sectors, errors);
  }
  return disk;
}

bool GcrDisk::ToD64(D64Image& image, std::vector<SectorFault>* faults) const {
  bool clean = true;
  std::vector<std::array<uint8_t, 256>> data;
  std::vector<int> error;
  for (int track = 1; track <= D64Image::Tracks; ++track) {
    ReadTrack(Tracks[IndexOfTrack(track)], track, data, error);
    for (int s = 0; s < static_cast<int>(data.size()); ++s) {
      if (error[s] != 0) {
        // A fault the image itself records was laid out on purpose; it is no loss.
        const int recorded = image.ReadError(track, s);
        if (error[s] == recorded || (recorded == 21 && error[s] == 20)) continue;
        clean = false;
        if (faults) faults->push_back({track, s, error[s]});
        continue;
      }
      // Only sectors whose contents changed are written to the image.
      if (!std::equal(data[s].begin(), data[s].end(), image.Sector(track, s)))
        std::copy(data[s].begin(), data[s].end(), image.MutableSector(track, s));
    }
  }
  return clean;
}

}  // namespace emulator
