/*
 * Keeps the directory chain, the BAM and the block chains of files consistent directly in the
 * image's sectors; nothing is cached, so a change shows in the next call. Reading, marking, adding
 * and validating share WalkChain, which steps from link to link and hands each block to a visitor.
 * Allocation searches the BAM bitmaps through IsFree and SetFree. File data goes through
 * ReadFileChain and WriteFileChain, which leave directory entries alone, so a caller pairs them
 * with AddEntry or UpdateEntry.
 */
#include "emulator/drive/DiskDirectory.h"

#include <algorithm>
#include <bitset>

#include "emulator/drive/D64Layout.h"
#include "emulator/drive/DosError.h"

namespace emulator {

namespace {

constexpr int EntriesPerSector = 8;
constexpr int DataInterleave = 10;
constexpr int DirInterleave = 3;
using d64::EntrySize;
using d64::Padding;

using SectorSet = std::bitset<D64Image::SectorCount>;

// Steps a chain walk to the link (track, sector): Ok, or the DOS error for a link outside
// the disk or back to a sector already visited (which would loop for ever).
int Visit(SectorSet& seen, int track, int sector, int loopError) {
  const int index = D64Image::SectorIndex(track, sector);
  if (index < 0) return dos::IllegalTrackOrSector;
  if (seen.test(index)) return loopError;
  seen.set(index);
  return dos::Ok;
}

// A result of a walk's visitor that ends the walk early without an error.
constexpr int StopWalk = -1;

// Follows the chain of blocks from (track, sector) until a link with track 0, calling
// visit(track, sector, block) for each block. The visitor returns Ok to go on, StopWalk to
// end the walk (Ok), or a DOS error that ends it with that error. A link off the disk or back
// to a block in `seen` ends it as Visit says.
template <typename Visitor>
int WalkChain(const D64Image& image, SectorSet& seen, int track, int sector, int loopError, Visitor&& visit) {
  // A start on track 0 visits nothing and gives Ok, so a caller that needs at least one block must
  // check for it first.
  while (track != 0) {
    if (int error = Visit(seen, track, sector, loopError)) return error;
    const uint8_t* block = image.Sector(track, sector);
    if (int result = visit(track, sector, block)) return result == StopWalk ? dos::Ok : result;
    // The link is read after the visitor returns, so a visitor must leave bytes 0 and 1 of its
    // block alone.
    track = block[d64::LinkTrack];
    sector = block[d64::LinkSector];
  }
  return dos::Ok;
}

// Tracks in the order the DOS fills them: outwards from the directory, alternating sides.
constexpr std::array<int, D64Image::Tracks - 1> TrackOrder = [] {
  std::array<int, D64Image::Tracks - 1> order{};
  size_t n = 0;
  // With the directory on track 18 the order begins 17, 19, 16, 20. Distance starts at 1, which
  // keeps the directory track itself out of the list.
  for (int distance = 1; n < order.size(); ++distance) {
    if (DiskDirectory::DirTrack - distance >= 1) order[n++] = DiskDirectory::DirTrack - distance;
    if (DiskDirectory::DirTrack + distance <= D64Image::Tracks && n < order.size())
      order[n++] = DiskDirectory::DirTrack + distance;
  }
  return order;
}();

// Fills exactly `length` bytes: a shorter name is padded with $A0, a longer one is cut.
void WriteName(uint8_t* at, std::string_view name, size_t length) {
  for (size_t i = 0; i < length; ++i) at[i] = i < name.size() ? static_cast<uint8_t>(name[i]) : Padding;
}

// The name ends at the first $A0; without one, all 16 bytes belong to it.
std::string ReadName(const uint8_t* at) {
  std::string name(reinterpret_cast<const char*>(at), DiskDirectory::NameLength);
  const size_t end = name.find(static_cast<char>(Padding));
  if (end != std::string::npos) name.resize(end);
  return name;
}

}  // namespace

// Compares position by position and stops at the first '*', ignoring any pattern text after it.
// "A*" matches "A" and "ABC", while "A?" does not match "A", since '?' needs a character. Without
// a '*' both lengths must be equal.
bool NameMatches(std::string_view pattern, std::string_view name) {
  size_t i = 0;
  for (; i < pattern.size(); ++i) {
    if (pattern[i] == '*') return true;
    if (i >= name.size()) return false;
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return i == name.size();
}

int DiskDirectory::Entries(std::vector<DirectoryEntry>& entries) const {
  entries.clear();
  SectorSet seen;
  // The header block counts as seen from the start, so a directory link back to 18/0 gives
  // DirError instead of being read as entries. The walk starts at 18/1 and does not use the link
  // stored in the header.
  seen.set(D64Image::SectorIndex(DirTrack, 0));
  if (int error = Image.ReadError(DirTrack, 0)) return error;
  return WalkChain(Image, seen, DirTrack, 1, dos::DirError, [&](int track, int sector, const uint8_t* data) {
    if (int error = Image.ReadError(track, sector)) return error;
    for (int slot = 0; slot < EntriesPerSector; ++slot) {
      const uint8_t* e = data + slot * EntrySize;
      // Only a type byte of zero marks an unused slot. A DEL entry with its closed flag set ($80)
      // is still listed.
      if (e[d64::EntryType] == 0) continue;
      DirectoryEntry entry;
      entry.Type = e[d64::EntryType];
      entry.Track = e[d64::EntryTrack];
      entry.Sector = e[d64::EntrySector];
      entry.Name = ReadName(e + d64::EntryName);
      // The low byte comes first: $2C followed by $01 is $012C, or 300 blocks.
      entry.Blocks = static_cast<uint16_t>(e[d64::EntryBlocks] | e[d64::EntryBlocks + 1] << 8);
      entry.SideTrack = e[d64::EntrySideTrack];
      entry.SideSector = e[d64::EntrySideSector];
      entry.RecordLength = e[d64::EntryRecordLength];
      entry.DirTrack = static_cast<uint8_t>(track);
      entry.DirSector = static_cast<uint8_t>(sector);
      entry.Slot = static_cast<uint8_t>(slot);
      entries.push_back(std::move(entry));
    }
    return dos::Ok;
  });
}

int DiskDirectory::Find(std::string_view pattern, DirectoryEntry& entry) const {
  std::vector<DirectoryEntry> entries;
  // The error is held back: a match among the entries read before a broken link still counts as
  // found. Only when nothing matches does the error replace FileNotFound. `entry` is written only
  // on a match.
  const int error = Entries(entries);
  for (const auto& e : entries) {
    if (e.Kind() != static_cast<int>(FileKind::Del) && NameMatches(pattern, e.Name)) {
      entry = e;
      return dos::Ok;
    }
  }
  return error ? error : dos::FileNotFound;
}

std::array<uint8_t, 16> DiskDirectory::DiskName() const {
  std::array<uint8_t, 16> name{};
  std::copy_n(Image.Sector(DirTrack, 0) + d64::BamDiskName, name.size(), name.begin());
  return name;
}

std::array<uint8_t, 5> DiskDirectory::DiskId() const {
  std::array<uint8_t, 5> id{};
  std::copy_n(Image.Sector(DirTrack, 0) + d64::BamDiskId, id.size(), id.begin());
  return id;
}

const uint8_t* DiskDirectory::BamEntry(int track) const {
  return Image.Sector(DirTrack, 0) + d64::BamEntry(track);
}
uint8_t* DiskDirectory::BamEntry(int track) {
  return Image.MutableSector(DirTrack, 0) + d64::BamEntry(track);
}

bool DiskDirectory::IsFree(int track, int sector) const {
  if (!D64Image::ValidSector(track, sector)) return false;
  // Byte 0 of a BAM entry is the free count, so the bitmap starts at byte 1. Sector 10 is bit 2 of
  // byte 2. A sector off the disk was reported as not free above.
  return (BamEntry(track)[1 + sector / 8] >> (sector % 8)) & 1;
}

void DiskDirectory::SetFree(int track, int sector, bool free) {
  // A sector already in the wanted state is left alone. The XOR below depends on this, because it
  // flips the bit rather than setting it.
  if (!D64Image::ValidSector(track, sector) || IsFree(track, sector) == free) return;
  uint8_t* entry = BamEntry(track);
  entry[1 + sector / 8] ^= static_cast<uint8_t>(1 << (sector % 8));
  // The count is taken afresh from the bitmap, not stepped by one, so it agrees with the bits
  // after each change even if the stored count was wrong.
  int count = 0;
  for (int s = 0; s < D64Image::SectorsOnTrack(track); ++s) count += IsFree(track, s);
  entry[0] = static_cast<uint8_t>(count);
}

int DiskDirectory::BlocksFree() const {
  int free = 0;
  for (int track = 1; track <= D64Image::Tracks; ++track) {
    // The allocators for file data never use the directory track, so its free sectors must not
    // count as room for files.
    if (track == DirTrack) continue;
    for (int s = 0; s < D64Image::SectorsOnTrack(track); ++s) free += IsFree(track, s);
  }
  return free;
}

// Tries every sector of the track once, wrapping at the end: on a track of 21 sectors a start at
// 15 tries 15 to 20, then 0 to 14. The block found is marked used at once. `sector` changes only
// on success.
int DiskDirectory::AllocateOnTrack(int track, int fromSector, int& sector) {
  const int count = D64Image::SectorsOnTrack(track);
  for (int i = 0; i < count; ++i) {
    const int s = (fromSector + i) % count;
    if (IsFree(track, s)) {
      SetFree(track, s, false);
      sector = s;
      return dos::Ok;
    }
  }
  return dos::DiskFull;
}

// Takes the lowest free sector on the first track in TrackOrder that has one. Both outputs keep
// their values when the disk is full.
int DiskDirectory::AllocateFirst(int& track, int& sector) {
  for (int t : TrackOrder) {
    if (AllocateOnTrack(t, 0, sector) == dos::Ok) {
      track = t;
      return dos::Ok;
    }
  }
  return dos::DiskFull;
}

int DiskDirectory::AllocateNext(int& track, int& sector) {
  // Stays on the current track while it has a free sector: after sector 15 of 21 the search starts
  // at (15 + 10) % 21 = 4. A full track, the directory track or an invalid position falls through
  // to AllocateFirst, which starts again nearest the directory.
  if (track != DirTrack && D64Image::ValidSector(track, sector) &&
      AllocateOnTrack(track, (sector + DataInterleave) % D64Image::SectorsOnTrack(track), sector) == dos::Ok)
    return dos::Ok;
  return AllocateFirst(track, sector);
}

// Changes only BAM bits; the blocks keep their data and links. A chain that was freed can
// therefore be marked used again by walking it once more, provided none of its blocks has been
// rewritten in between. A walk error is dropped, and the blocks before it stay marked.
void DiskDirectory::MarkChain(int track, int sector, bool free) {
  SectorSet seen;
  WalkChain(Image, seen, track, sector, dos::IllegalTrackOrSector, [&](int t, int s, const uint8_t*) {
    SetFree(t, s, free);
    return dos::Ok;
  });
}

int DiskDirectory::AddEntry(DirectoryEntry& entry) {
  SectorSet seen;
  seen.set(D64Image::SectorIndex(DirTrack, 0));
  int track = DirTrack, sector = 1;  // the last directory block walked
  bool placed = false;
  const int walk =
      WalkChain(Image, seen, track, sector, dos::DirError, [&](int t, int s, const uint8_t* data) {
        // These carry the position out of the walk, so that after a full directory they name the
        // last block, to which a new one is linked.
        track = t;
        sector = s;
        for (int slot = 0; slot < EntriesPerSector; ++slot) {
          if (data[slot * EntrySize + d64::EntryType] == 0) {
            entry.DirTrack = static_cast<uint8_t>(t);
            entry.DirSector = static_cast<uint8_t>(s);
            entry.Slot = static_cast<uint8_t>(slot);
            placed = true;
            // WalkChain turns StopWalk into Ok, the same result as reaching the end, so `placed`
            // tells the two apart.
            return StopWalk;
          }
        }
        return dos::Ok;
      });
  if (walk != dos::Ok) return walk;
  if (placed) {
    UpdateEntry(entry);
    return dos::Ok;
  }
  // Every slot is taken: chain a new directory sector, three sectors on, on the directory track.
  int next = 0;
  // After a last block at sector 1 the search starts at sector 4. The block is allocated before
  // any link changes, so a full directory track leaves the chain as it was.
  if (AllocateOnTrack(DirTrack, (sector + DirInterleave) % D64Image::SectorsOnTrack(DirTrack), next) !=
      dos::Ok)
    return dos::DiskFull;
  uint8_t* last = Image.MutableSector(track, sector);
  last[d64::LinkTrack] = DirTrack;
  last[d64::LinkSector] = static_cast<uint8_t>(next);
  uint8_t* fresh = Image.MutableSector(DirTrack, next);
  // Zero bytes make all eight slots unused, and the zero link track makes this block the new end
  // of the chain.
  std::fill_n(fresh, D64Image::SectorSize, 0);
  fresh[d64::LinkSector] = 0xFF;
  entry.DirTrack = DirTrack;
  entry.DirSector = static_cast<uint8_t>(next);
  entry.Slot = 0;
  UpdateEntry(entry);
  return dos::Ok;
}

// Bytes 0 and 1 of the slot are never written, because in slot 0 they hold the directory block's
// link. An entry whose position is off the disk or whose slot is above 7 is ignored.
void DiskDirectory::UpdateEntry(const DirectoryEntry& entry) {
  if (!D64Image::ValidSector(entry.DirTrack, entry.DirSector) || entry.Slot >= EntriesPerSector) return;
  uint8_t* e = Image.MutableSector(entry.DirTrack, entry.DirSector) + entry.Slot * EntrySize;
  e[d64::EntryType] = entry.Type;
  e[d64::EntryTrack] = entry.Track;
  e[d64::EntrySector] = entry.Sector;
  WriteName(e + d64::EntryName, entry.Name, NameLength);
  // Clears bytes 21 to 29, so side sector data does not linger when a relative file's slot is
  // reused for another kind.
  std::fill(e + d64::EntrySideTrack, e + d64::EntryBlocks, 0);
  if (entry.Kind() == static_cast<int>(FileKind::Rel)) {
    e[d64::EntrySideTrack] = entry.SideTrack;
    e[d64::EntrySideSector] = entry.SideSector;
    e[d64::EntryRecordLength] = entry.RecordLength;
  }
  e[d64::EntryBlocks] = static_cast<uint8_t>(entry.Blocks);
  e[d64::EntryBlocks + 1] = static_cast<uint8_t>(entry.Blocks >> 8);
}

void DiskDirectory::Format(std::string_view name, const std::string* id) {
  // The id must be saved here, because the header block is cleared below in both kinds of format.
  std::array<uint8_t, 2> oldId{Image.Sector(DirTrack, 0)[d64::BamDiskId],
                               Image.Sector(DirTrack, 0)[d64::BamDiskId + 1]};
  if (id) {
    for (int track = 1; track <= D64Image::Tracks; ++track)
      for (int s = 0; s < D64Image::SectorsOnTrack(track); ++s)
        std::fill_n(Image.MutableSector(track, s), D64Image::SectorSize, 0);
    Image.ClearErrors();
    // An id shorter than two characters is filled with $A0; characters past the second are
    // ignored.
    oldId = {id->size() > 0 ? static_cast<uint8_t>((*id)[0]) : Padding,
             id->size() > 1 ? static_cast<uint8_t>((*id)[1]) : Padding};
  }
  uint8_t* bam = Image.MutableSector(DirTrack, 0);
  std::fill_n(bam, D64Image::SectorSize, 0);
  bam[d64::LinkTrack] = DirTrack;
  bam[d64::LinkSector] = 1;
  bam[d64::BamDosVersion] = d64::DosVersion;
  for (int track = 1; track <= D64Image::Tracks; ++track) {
    const int count = D64Image::SectorsOnTrack(track);
    uint8_t* entry = bam + d64::BamEntry(track);
    entry[0] = static_cast<uint8_t>(count);
    // Only bits of sectors that exist on the track are set; the rest of the bitmap stays zero from
    // the fill above.
    for (int s = 0; s < count; ++s) entry[1 + s / 8] |= static_cast<uint8_t>(1 << (s % 8));
  }
  WriteName(bam + d64::BamDiskName, name, NameLength);
  bam[d64::BamNamePadding] = bam[d64::BamNamePadding + 1] = Padding;
  bam[d64::BamDiskId] = oldId[0];
  bam[d64::BamDiskId + 1] = oldId[1];
  bam[d64::BamIdGap] = Padding;
  bam[d64::BamDosType] = '2';
  bam[d64::BamDosType + 1] = d64::DosVersion;
  std::fill(bam + d64::BamTail, bam + d64::BamTailEnd, Padding);
  uint8_t* dir = Image.MutableSector(DirTrack, 1);
  std::fill_n(dir, D64Image::SectorSize, 0);
  dir[d64::LinkSector] = 0xFF;
  // Comes after the whole BAM is built, since SetFree flips a bit and recounts the track from it.
  SetFree(DirTrack, 0, false);
  SetFree(DirTrack, 1, false);
}

int DiskDirectory::Validate() {
  std::vector<DirectoryEntry> entries;
  int error = Entries(entries);
  // Returns before the BAM is touched: freeing everything and then missing files behind a broken
  // directory link would offer their blocks for reuse.
  if (error) return error;
  for (int track = 1; track <= D64Image::Tracks; ++track)
    for (int s = 0; s < D64Image::SectorsOnTrack(track); ++s) SetFree(track, s, true);
  // The header block and the directory's own chain.
  SetFree(DirTrack, 0, false);
  SectorSet seen;
  seen.set(D64Image::SectorIndex(DirTrack, 0));
  const auto inUse = [&](int track, int sector, const uint8_t*) {
    SetFree(track, sector, false);
    return dos::Ok;
  };
  // The result can be ignored, because Entries has just followed this same chain without an error.
  WalkChain(Image, seen, DirTrack, 1, dos::DirError, inUse);
  for (auto& entry : entries) {
    if (!entry.Closed()) {
      // Its blocks are not walked, so they stay free in the new BAM.
      entry.Type = 0;  // a file that was never closed holds no valid data
      UpdateEntry(entry);
      continue;
    }
    // One set covers both chains of a relative file, so a side sector link into its data blocks
    // ends the walk with an error.
    SectorSet chain;
    const bool relative = entry.Kind() == static_cast<int>(FileKind::Rel);
    for (int start = 0; start < (relative ? 2 : 1); ++start) {
      const int track = start ? entry.SideTrack : entry.Track,
                sector = start ? entry.SideSector : entry.Sector;
      if (int e = WalkChain(Image, chain, track, sector, dos::IllegalTrackOrSector, inUse))
        error = error ? error : e;
    }
  }
  return error;
}

int ReadFileChain(const D64Image& image, int track, int sector, std::vector<uint8_t>& data, int* blocks) {
  data.clear();
  if (track == 0) return dos::IllegalTrackOrSector;  // a file has at least one block
  SectorSet seen;
  int count = 0;
  return WalkChain(image, seen, track, sector, dos::IllegalTrackOrSector,
                   [&](int t, int s, const uint8_t* block) {
                     if (int error = image.ReadError(t, s)) return error;
                     ++count;
                     if (blocks) *blocks = count;
                     // A block with a successor gives its full 254 data bytes. In the last block
                     // an index of 5 gives bytes 2 to 5, four in all, and an index below 2 gives
                     // none.
                     if (block[d64::LinkTrack] != 0) {
                       data.insert(data.end(), block + d64::BlockData, block + D64Image::SectorSize);
                     } else if (block[d64::LinkSector] >= d64::BlockData) {
                       // The last block: its link's sector byte is the index of its last used byte.
                       data.insert(data.end(), block + d64::BlockData, block + block[d64::LinkSector] + 1);
                     }
                     return dos::Ok;
                   });
}

// `directory` must be built on the same `image`: the BAM is changed through the one and the data
// written through the other. The start and block count are set once the first block is allocated.
int WriteFileChain(DiskDirectory& directory, D64Image& image, const std::vector<uint8_t>& data, int& track,
                   int& sector, int& blocks) {
  constexpr size_t PerBlock = D64Image::SectorSize - 2;
  // Rounds up to whole blocks of 254 bytes: 254 bytes need one block and 255 need two. Empty data
  // still takes one.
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
      block[d64::LinkTrack] = 0;
      // The index of the last used byte: one data byte gives 2 and a full block gives 255. Empty
      // data gives 1, which ReadFileChain reads back as no bytes.
      block[d64::LinkSector] = static_cast<uint8_t>(size + 1);
    } else {
      // The next block is allocated before its turn, because the current block must hold its
      // position as the link.
      int nt = t, ns = s;
      if (int error = directory.AllocateNext(nt, ns)) return error;  // cannot happen: counted above
      block[d64::LinkTrack] = static_cast<uint8_t>(nt);
      block[d64::LinkSector] = static_cast<uint8_t>(ns);
      t = nt;
      s = ns;
    }
  }
  return dos::Ok;
}

}  // namespace emulator
