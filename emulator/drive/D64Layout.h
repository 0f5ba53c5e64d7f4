#pragma once
// Where things sit inside the blocks of a 1541 disk: the link of every block, the header/BAM
// block (18/0) and the 32-byte directory entries.
#include <cstdint>

namespace emulator::d64 {

// Every block: bytes 0-1 link to the next block (track 0 ends the chain; byte 1 is then the
// index of the last used byte), data from byte 2.
constexpr int LinkTrack = 0, LinkSector = 1, BlockData = 2;

// The header block (18/0): the link to the first directory block, the DOS version, one 4-byte
// BAM entry per track from BamEntries (free count, then a bit per sector, set = free), the disk
// name, its id, and the DOS type "2A".
constexpr int BamDosVersion = 2;
constexpr int BamEntries = 0x04, BamEntrySize = 4;
constexpr int BamEntry(int track) {
  return BamEntries + BamEntrySize * (track - 1);
}
constexpr int BamDiskName = 0x90;
constexpr int BamNamePadding = 0xA0;  // two shifted spaces after the name
constexpr int BamDiskId = 0xA2;
constexpr int BamIdGap = 0xA4;  // one shifted space between id and DOS type
constexpr int BamDosType = 0xA5;
constexpr int BamTail = 0xA7, BamTailEnd = 0xAB;  // shifted spaces
constexpr uint8_t DosVersion = 'A';

// A directory entry (8 per directory block; bytes 0-1 of the first are the block's link).
constexpr int EntrySize = 32;
constexpr int EntryType = 2;
constexpr int EntryTrack = 3, EntrySector = 4;
constexpr int EntryName = 5;
constexpr int EntrySideTrack = 21, EntrySideSector = 22, EntryRecordLength = 23;
constexpr int EntryUnused = 24;  // up to EntryBlocks: zero
constexpr int EntryBlocks = 30;  // 16 bits, low byte first

// The shifted space that pads names on the disk.
constexpr uint8_t Padding = 0xA0;

}  // namespace emulator::d64
