#pragma once
// The directory and the block availability map (BAM) of a D64 image, as the 1541 DOS keeps
// them: the BAM and disk header in track 18 sector 0, the directory as a chain of sectors
// from 18/1, eight 32-byte entries per sector. Names are PETSCII bytes, padded with $A0 on
// disk. Every chain walk is bounded: a link out of range or back to a sector already seen
// ends it with a DOS error.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/drive/D64Image.h"

namespace emulator {

enum class FileKind : uint8_t { Del = 0, Seq = 1, Prg = 2, Usr = 3, Rel = 4 };

struct DirectoryEntry {
  static constexpr uint8_t ClosedFlag = 0x80, LockedFlag = 0x40;

  uint8_t Type = 0;               // bits 0-2 the kind, bit 6 locked, bit 7 closed; 0 = unused slot
  uint8_t Track = 0, Sector = 0;  // first data block
  std::string Name;               // without the padding, at most 16 bytes
  uint16_t Blocks = 0;
  // Relative files: the first side sector and the record length (0 for other kinds).
  uint8_t SideTrack = 0, SideSector = 0, RecordLength = 0;
  // Where the entry lives, for updates.
  uint8_t DirTrack = 0, DirSector = 0, Slot = 0;

  int Kind() const { return Type & 7; }
  bool Closed() const { return (Type & ClosedFlag) != 0; }
  bool Locked() const { return (Type & LockedFlag) != 0; }
};

// CBM name patterns: '?' matches any one character, '*' matches everything after it.
bool NameMatches(std::string_view pattern, std::string_view name);

class DiskDirectory {
 public:
  static constexpr int DirTrack = 18;
  static constexpr int NameLength = 16;

  explicit DiskDirectory(D64Image& image) : Image(image) {}

  // Every used slot in directory order. On a broken chain the entries read so far are kept
  // and the error is returned.
  int Entries(std::vector<DirectoryEntry>& entries) const;
  // The first used entry whose name matches; FileNotFound when none does.
  int Find(std::string_view pattern, DirectoryEntry& entry) const;

  // The disk name (16 bytes, padding included) and the five bytes of id, $A0 and DOS type.
  std::array<uint8_t, 16> DiskName() const;
  std::array<uint8_t, 5> DiskId() const;
  // Free blocks outside the directory track, counted from the BAM's bitmaps.
  int BlocksFree() const;

  bool IsFree(int track, int sector) const;
  void SetFree(int track, int sector, bool free);
  // A free block for the start of a file (nearest the directory track), or DiskFull.
  int AllocateFirst(int& track, int& sector);
  // The next block of a file after (track, sector), ten sectors on where possible.
  int AllocateNext(int& track, int& sector);
  // Frees the blocks of a chain; stops at a bad link or a loop.
  void FreeChain(int track, int sector) { MarkChain(track, sector, true); }
  void UseChain(int track, int sector) { MarkChain(track, sector, false); }
  void MarkChain(int track, int sector, bool free);

  // Puts the entry in the first unused slot, adding a directory sector when needed.
  int AddEntry(DirectoryEntry& entry);
  // Writes the entry back to the slot it came from.
  void UpdateEntry(const DirectoryEntry& entry);

  // A new empty directory and BAM. With an id, every sector is cleared too (a full format);
  // without, the old id stays.
  void Format(std::string_view name, const std::string* id);
  // Rebuilds the BAM from the files (a relative file's side sectors too); entries of files
  // never closed are removed.
  int Validate();

 private:
  uint8_t* BamEntry(int track);
  const uint8_t* BamEntry(int track) const;
  int AllocateOnTrack(int track, int fromSector, int& sector);

  D64Image& Image;
};

// Reads a file's data, following its chain from (track, sector). Returns a DOS error; `data`
// holds what was read before an error. `blocks` (optional) gets the number of blocks read.
int ReadFileChain(const D64Image& image, int track, int sector, std::vector<uint8_t>& data,
                  int* blocks = nullptr);
// Writes `data` into new blocks (at least one). Fails with DiskFull before touching anything
// when the disk has too few free blocks.
int WriteFileChain(DiskDirectory& directory, D64Image& image, const std::vector<uint8_t>& data, int& track,
                   int& sector, int& blocks);

}  // namespace emulator
