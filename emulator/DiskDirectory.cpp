/*
 * Keeps the directory and the free-block map of a D64 image, and reads and writes the block chains
 * of its files. Sector 0 of the directory track holds the map, disk name and ID; the directory
 * chain starts at sector 1. Chain walks go through Visit, so a damaged link ends them instead of
 * looping. Entries are found or added first and rewritten later through the sector and slot they
 * carry. Blocks are handed out through SetFree, which keeps each track's count in step with its
 * bits.
 */
#include "emulator/DiskDirectory.h"

#include <algorithm>
#include <bitset>

#include "emulator/DosError.h"

namespace emulator {

namespace {

constexpr int EntrySize = 32;
constexpr int EntriesPerSector = 8;
constexpr int DataInterleave = 10;
constexpr int DirInterleave = 3;
constexpr int NameOffset = 0x90, IdOffset = 0xA2;
// Fills a name out to its fixed length on disk, so ReadName ends a name at the first such byte.
constexpr uint8_t Padding = 0xA0;

using SectorSet = std::bitset<D64Image::SectorCount>;

// Steps a chain walk to the link (track, sector): Ok, or the DOS error for a link outside
// the disk or back to a sector already visited (which would loop for ever).
int Visit(SectorSet& seen, int track, int sector, int loopError) {
  const int index = D64Image::SectorIndex(track, sector);
  // Must come before the bitset is touched: a negative index is no valid bit position.
  if (index < 0) return dos::IllegalTrackOrSector;
  if (seen.test(index)) return loopError;
  seen.set(index);
  return dos::Ok;
}

// Tracks in the order the DOS fills them: outwards from the directory, alternating sides.
constexpr std::array<int, D64Image::Tracks - 1> TrackOrder = [] {
  std::array<int, D64Image::Tracks - 1> order{};
  size_t n = 0;
  // With the directory on track 18 of 35 this gives 17, 19, 16, 20 and so on to 1, 35. The
  // directory track itself is left out, so file data does not land there.
  for (int distance = 1; n < order.size(); ++distance) {
    if (DiskDirectory::DirTrack - distance >= 1) order[n++] = DiskDirectory::DirTrack - distance;
    if (DiskDirectory::DirTrack + distance <= D64Image::Tracks && n < order.size())
      order[n++] = DiskDirectory::DirTrack + distance;
  }
  return order;
}();

// A name longer than the field is cut, a shorter one padded.
void WriteName(uint8_t* at, std::string_view name, size_t length) {
  for (size_t i = 0; i < length; ++i) at[i] = i < name.size() ? static_cast<uint8_t>(name[i]) : Padding;
}

std::string ReadName(const uint8_t* at) {
  std::string name(reinterpret_cast<const char*>(at), DiskDirectory::NameLength);
  const size_t end = name.find(static_cast<char>(Padding));
  if (end != std::string::npos) name.resize(end);
  return name;
}

}  // namespace

// '*' accepts whatever is left, even nothing, and ends the comparison, so "AB*" matches "AB" and
// "ABC". '?' needs a character to stand for: "A?" does not match "A".
bool NameMatches(std::string_view pattern, std::string_view name) {
  size_t i = 0;
  for (; i < pattern.size(); ++i) {
    if (pattern[i] == '*') return true;
    if (i >= name.size()) return false;
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return i == name.size();
}

// On an error the entries read so far stay in the vector; Find uses them.
int DiskDirectory::Entries(std::vector<DirectoryEntry>& entries) const {
  entries.clear();
  SectorSet seen;
  // The header sector counts as visited, so a directory link back to it is reported as a directory
  // error.
  seen.set(D64Image::SectorIndex(DirTrack, 0));
  int track = DirTrack, sector = 1;
  if (int error = Image.ReadError(DirTrack, 0)) return error;
  while (track != 0) {
    if (int error = Visit(seen, track, sector, dos::DirError)) return error;
    if (int error = Image.ReadError(track, sector)) return error;
    const uint8_t* data = Image.Sector(track, sector);
    for (int slot = 0; slot < EntriesPerSector; ++slot) {
      const uint8_t* e = data + slot * EntrySize;
      // A type byte of 0 marks an unused slot, which AddEntry may fill.
      if (e[2] == 0) continue;
      DirectoryEntry entry;
      entry.Type = e[2];
      entry.Track = e[3];
      entry.Sector = e[4];
      entry.Name = ReadName(e + 5);
      // Low byte first: 0x2C, 0x01 is 300 blocks.
      entry.Blocks = static_cast<uint16_t>(e[30] | e[31] << 8);
      entry.SideTrack = e[21];
      entry.SideSector = e[22];
      entry.RecordLength = e[23];
      entry.DirTrack = static_cast<uint8_t>(track);
      entry.DirSector = static_cast<uint8_t>(sector);
      entry.Slot = static_cast<uint8_t>(slot);
      entries.push_back(std::move(entry));
    }
    // The link sits in the first two bytes of the sector, which are also the first two of slot 0;
    // entry fields therefore begin at byte 2.
    track = data[0];
    sector = data[1];
  }
  return dos::Ok;
}

int DiskDirectory::Find(std::string_view pattern, DirectoryEntry& entry) const {
  std::vector<DirectoryEntry> entries;
  const int error = Entries(entries);
  for (const auto& e : entries) {
    if (e.Kind() != static_cast<int>(FileKind::Del) && NameMatches(pattern, e.Name)) {
      entry = e;
      return dos::Ok;
    }
  }
  // A match in the readable part of the directory wins over a later error, which is reported only
  // when nothing matched.
  return error ? error : dos::FileNotFound;
}

std::array<uint8_t, 16> DiskDirectory::DiskName() const {
  std::array<uint8_t, 16> name{};
  std::copy_n(Image.Sector(DirTrack, 0) + NameOffset, name.size(), name.begin());
  return name;
}

std::array<uint8_t, 5> DiskDirectory::DiskId() const {
  std::array<uint8_t, 5> id{};
  std::copy_n(Image.Sector(DirTrack, 0) + IdOffset, id.size(), id.begin());
  return id;
}

// Four bytes per track, track 1 at offset 4: the number of free sectors, then three bytes with one
// bit per sector.
const uint8_t* DiskDirectory::BamEntry(int track) const {
  return Image.Sector(DirTrack, 0) + 4 * track;
}
uint8_t* DiskDirectory::BamEntry(int track) {
  return Image.MutableSector(DirTrack, 0) + 4 * track;
}

bool DiskDirectory::IsFree(int track, int sector) const {
  if (!D64Image::ValidSector(track, sector)) return false;
  // A set bit means free. Sector 10 is bit 2 of entry byte 2.
  return (BamEntry(track)[1 + sector / 8] >> (sector % 8)) & 1;
}

void DiskDirectory::SetFree(int track, int sector, bool free) {
  // The XOR below flips the bit whatever it was, so a sector already in the wanted state has to
  // leave here.
  if (!D64Image::ValidSector(track, sector) || IsFree(track, sector) == free) return;
  uint8_t* entry = BamEntry(track);
  entry[1 + sector / 8] ^= static_cast<uint8_t>(1 << (sector % 8));
  int count = 0;
  // Counted afresh from the bits after the flip rather than adjusted by one.
  for (int s = 0; s < D64Image::SectorsOnTrack(track); ++s) count += IsFree(track, s);
  entry[0] = static_cast<uint8_t>(count);
}

int DiskDirectory::BlocksFree() const {
  int free = 0;
  for (int track = 1; track <= D64Image::Tracks; ++track) {
    // AllocateFirst and AllocateNext do not give out directory track sectors, so they are not
    // counted as room for files.
    if (track == DirTrack) continue;
    for (int s = 0; s < D64Image::SectorsOnTrack(track); ++s) free += IsFree(track, s);
  }
  return free;
}

int DiskDirectory::AllocateOnTrack(int track, int fromSector, int& sector) {
  const int count = D64Image::SectorsOnTrack(track);
  for (int i = 0; i < count; ++i) {
    // The search wraps round the track: from sector 19 of 21 it tries 19, 20, 0, 1 and onwards.
    const int s = (fromSector + i) % count;
    if (IsFree(track, s)) {
      SetFree(track, s, false);
      sector = s;
      return dos::Ok;
    }
  }
  return dos::DiskFull;
}

int DiskDirectory::AllocateFirst(int& track, int& sector) {
  for (int t : TrackOrder) {
    if (AllocateOnTrack(t, 0, sector) == dos::Ok) {
      track = t;
      return dos::Ok;
    }
  }
  return dos::DiskFull;
}

// Takes the current block in and gives the new one back in the same arguments. It stays on the
// track while there is room, ten sectors on: after sector 15 of 21 the search starts at 4.
// Otherwise the search restarts at the track nearest the directory.
int DiskDirectory::AllocateNext(int& track, int& sector) {
  if (track != DirTrack && D64Image::ValidSector(track, sector) &&
      AllocateOnTrack(track, (sector + DataInterleave) % D64Image::SectorsOnTrack(track), sector) == dos::Ok)
    return dos::Ok;
  return AllocateFirst(track, sector);
}

// A bad or repeated link ends the walk without an error; the sectors before it stay marked.
void DiskDirectory::MarkChain(int track, int sector, bool free) {
  SectorSet seen;
  while (track != 0 && Visit(seen, track, sector, dos::IllegalTrackOrSector) == dos::Ok) {
    SetFree(track, sector, free);
    const uint8_t* data = Image.Sector(track, sector);
    track = data[0];
    sector = data[1];
  }
}

// Takes the first unused slot and records its place in the caller's entry, so that a later
// UpdateEntry writes to the same slot.
int DiskDirectory::AddEntry(DirectoryEntry& entry) {
  SectorSet seen;
  seen.set(D64Image::SectorIndex(DirTrack, 0));
  int track = DirTrack, sector = 1;
  for (;;) {
    if (int error = Visit(seen, track, sector, dos::DirError)) return error;
    const uint8_t* data = Image.Sector(track, sector);
    for (int slot = 0; slot < EntriesPerSector; ++slot) {
      if (data[slot * EntrySize + 2] == 0) {
        entry.DirTrack = static_cast<uint8_t>(track);
        entry.DirSector = static_cast<uint8_t>(sector);
        entry.Slot = static_cast<uint8_t>(slot);
        UpdateEntry(entry);
        return dos::Ok;
      }
    }
    // Leaves track and sector at the last directory sector, the one that gets the link to a new
    // one.
    if (data[0] == 0) break;
    track = data[0];
    sector = data[1];
  }
  // Every slot is taken: chain a new directory sector, three sectors on, on the directory track.
  int next = 0;
  if (AllocateOnTrack(DirTrack, (sector + DirInterleave) % D64Image::SectorsOnTrack(DirTrack), next) !=
      dos::Ok)
    return dos::DiskFull;
  // The link is written only after the allocation succeeded, so a full directory track leaves the
  // chain as it was.
  uint8_t* last = Image.MutableSector(track, sector);
  last[0] = DirTrack;
  last[1] = static_cast<uint8_t>(next);
  uint8_t* fresh = Image.MutableSector(DirTrack, next);
  // Zeros make all eight slots unused and the link track 0, which ends the chain.
  std::fill_n(fresh, D64Image::SectorSize, 0);
  fresh[1] = 0xFF;
  entry.DirTrack = DirTrack;
  entry.DirSector = static_cast<uint8_t>(next);
  entry.Slot = 0;
  UpdateEntry(entry);
  return dos::Ok;
}

// The entry must carry the place set by Entries or AddEntry; one outside the disk or past the last
// slot is ignored. Bytes 0 and 1 are not written, because in slot 0 they hold the sector's link.
void DiskDirectory::UpdateEntry(const DirectoryEntry& entry) {
  if (!D64Image::ValidSector(entry.DirTrack, entry.DirSector) || entry.Slot >= EntriesPerSector) return;
  uint8_t* e = Image.MutableSector(entry.DirTrack, entry.DirSector) + entry.Slot * EntrySize;
  e[2] = entry.Type;
  e[3] = entry.Track;
  e[4] = entry.Sector;
  WriteName(e + 5, entry.Name, NameLength);
  // Clears side sector and record length left by an earlier file in this slot; only a relative
  // file gets them back.
  std::fill(e + 21, e + 30, 0);
  if (entry.Kind() == static_cast<int>(FileKind::Rel)) {
    e[21] = entry.SideTrack;
    e[22] = entry.SideSector;
    e[23] = entry.RecordLength;
  }
  e[30] = static_cast<uint8_t>(entry.Blocks);
  e[31] = static_cast<uint8_t>(entry.Blocks >> 8);
}

// With an ID the whole disk is zeroed and its recorded errors dropped. Without one only the map,
// the header and the first directory sector are rewritten, and the old ID is kept.
void DiskDirectory::Format(std::string_view name, const std::string* id) {
  // Saved now because the header sector is cleared below.
  std::array<uint8_t, 2> oldId{Image.Sector(DirTrack, 0)[IdOffset], Image.Sector(DirTrack, 0)[IdOffset + 1]};
  if (id) {
    for (int track = 1; track <= D64Image::Tracks; ++track)
      for (int s = 0; s < D64Image::SectorsOnTrack(track); ++s)
        std::fill_n(Image.MutableSector(track, s), D64Image::SectorSize, 0);
    Image.ClearErrors();
    oldId = {id->size() > 0 ? static_cast<uint8_t>((*id)[0]) : Padding,
             id->size() > 1 ? static_cast<uint8_t>((*id)[1]) : Padding};
  }
  uint8_t* bam = Image.MutableSector(DirTrack, 0);
  std::fill_n(bam, D64Image::SectorSize, 0);
  bam[0] = DirTrack;
  bam[1] = 1;
  bam[2] = 'A';
  for (int track = 1; track <= D64Image::Tracks; ++track) {
    const int count = D64Image::SectorsOnTrack(track);
    uint8_t* entry = bam + 4 * track;
    entry[0] = static_cast<uint8_t>(count);
    // A track of 17 sectors gets the count 17 and the bytes FF, FF, 01.
    for (int s = 0; s < count; ++s) entry[1 + s / 8] |= static_cast<uint8_t>(1 << (s % 8));
  }
  WriteName(bam + NameOffset, name, NameLength);
  bam[0xA0] = bam[0xA1] = Padding;
  bam[IdOffset] = oldId[0];
  bam[IdOffset + 1] = oldId[1];
  bam[0xA4] = Padding;
  bam[0xA5] = '2';
  bam[0xA6] = 'A';
  std::fill(bam + 0xA7, bam + 0xAB, Padding);
  uint8_t* dir = Image.MutableSector(DirTrack, 1);
  std::fill_n(dir, D64Image::SectorSize, 0);
  dir[1] = 0xFF;
  // Only possible once the map is filled in: SetFree flips the bits and recounts the track.
  SetFree(DirTrack, 0, false);
  SetFree(DirTrack, 1, false);
}

// Rebuilds the map from the directory: everything is freed, then each sector reached from a closed
// file is taken again. The entries are read first, so an unreadable directory returns before the
// map changes.
int DiskDirectory::Validate() {
  std::vector<DirectoryEntry> entries;
  int error = Entries(entries);
  if (error) return error;
  for (int track = 1; track <= D64Image::Tracks; ++track)
    for (int s = 0; s < D64Image::SectorsOnTrack(track); ++s) SetFree(track, s, true);
  // The header block and the directory's own chain.
  SetFree(DirTrack, 0, false);
  SectorSet seen;
  seen.set(D64Image::SectorIndex(DirTrack, 0));
  for (int track = DirTrack, sector = 1; track != 0;) {
    if (Visit(seen, track, sector, dos::DirError) != dos::Ok) break;
    SetFree(track, sector, false);
    const uint8_t* data = Image.Sector(track, sector);
    track = data[0];
    sector = data[1];
  }
  for (auto& entry : entries) {
    if (!entry.Closed()) {
      entry.Type = 0;  // a file that was never closed holds no valid data
      UpdateEntry(entry);
      // Its chain is not walked, so its blocks stay free.
      continue;
    }
    // One set per file, shared by its data and side sector chains: a sector used by both is an
    // error.
    SectorSet chain;
    const bool relative = entry.Kind() == static_cast<int>(FileKind::Rel);
    for (int start = 0; start < (relative ? 2 : 1); ++start) {
      for (int track = start ? entry.SideTrack : entry.Track,
               sector = start ? entry.SideSector : entry.Sector;
           track != 0;) {
        if (int e = Visit(chain, track, sector, dos::IllegalTrackOrSector)) {
          // Keeps the first error but goes on, so the remaining files still get their blocks
          // marked.
          error = error ? error : e;
          break;
        }
        SetFree(track, sector, false);
        const uint8_t* data = Image.Sector(track, sector);
        track = data[0];
        sector = data[1];
      }
    }
  }
  return error;
}

// On an error, data and blocks keep what was read up to the failing sector.
int ReadFileChain(const D64Image& image, int track, int sector, std::vector<uint8_t>& data, int* blocks) {
  data.clear();
  SectorSet seen;
  int count = 0;
  while (true) {
    if (int error = Visit(seen, track, sector, dos::IllegalTrackOrSector)) return error;
    if (int error = image.ReadError(track, sector)) return error;
    const uint8_t* block = image.Sector(track, sector);
    ++count;
    if (blocks) *blocks = count;
    // Link track 0 ends the file. With 11 in byte 1, bytes 2 to 11 are taken, ten in all; below 2
    // there are none.
    if (block[0] == 0) {
      // The last block: byte 1 is the index of its last used byte.
      if (block[1] >= 2) data.insert(data.end(), block + 2, block + block[1] + 1);
      return dos::Ok;
    }
    data.insert(data.end(), block + 2, block + D64Image::SectorSize);
    track = block[0];
    sector = block[1];
  }
}

// Stores the data and returns the first sector and block count; making the directory entry is left
// to the caller. Space is checked before anything is allocated, so a full disk stays unchanged.
int WriteFileChain(DiskDirectory& directory, D64Image& image, const std::vector<uint8_t>& data, int& track,
                   int& sector, int& blocks) {
  constexpr size_t PerBlock = D64Image::SectorSize - 2;
  // Rounds up to blocks of 254 bytes, with at least one: 0 and 254 bytes need one block, 255 need
  // two.
  const int needed = static_cast<int>(std::max<size_t>(1, (data.size() + PerBlock - 1) / PerBlock));
  if (needed > directory.BlocksFree()) return dos::DiskFull;
  int t = 0, s = 0;
  if (int error = directory.AllocateFirst(t, s)) return error;
  track = t;
  sector = s;
  blocks = needed;
  for (int i = 0; i < needed; ++i) {
    const size_t from = i * PerBlock;
    const size_t size = std::min(PerBlock, data.size() - std::min(data.size(), from));
    uint8_t* block = image.MutableSector(t, s);
    std::fill_n(block, D64Image::SectorSize, 0);
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(std::min(from, data.size())), size, block + 2);
    if (i + 1 == needed) {
      block[0] = 0;
      // Index of the last used byte, as ReadFileChain expects: 300 bytes leave 46 for the second
      // block, so 47.
      block[1] = static_cast<uint8_t>(size + 1);
    } else {
      int nt = t, ns = s;
      if (int error = directory.AllocateNext(nt, ns)) return error;  // cannot happen: counted above
      block[0] = static_cast<uint8_t>(nt);
      block[1] = static_cast<uint8_t>(ns);
      t = nt;
      s = ns;
    }
  }
  return dos::Ok;
}

}  // namespace emulator
