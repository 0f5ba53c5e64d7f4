/*
 * Keeps a relative file's records in one flat byte array and rebuilds its blocks on the disk when
 * saved. Open or Create fills the array, Position picks a record and byte, and Read, Write and
 * EndWrite move on from there, with Write growing the array through Expand. Nothing reaches the
 * image before Save, which frees the old chains, allocates new blocks and then writes data blocks,
 * side sectors and directory entry. The array holds whole records, which the index arithmetic
 * relies on.
 */
#include "emulator/drive/RelativeFile.h"

#include <algorithm>

#include "emulator/drive/DosError.h"

namespace emulator {

namespace {

constexpr int PerBlock = D64Image::SectorSize - 2;
constexpr int SideHeader = 16;  // link, number, record length, six side sector addresses
constexpr uint8_t EmptyRecordMark = 0xFF;

// Rounds up, and counts one block even for no data: 254 bytes take 1 block, 255 take 2.
int DataBlocksFor(size_t bytes) {
  return std::max(1, static_cast<int>((bytes + PerBlock - 1) / PerBlock));
}

// Rounds up as well: 120 data blocks need 1 side sector, 121 need 2.
int SidesFor(int dataBlocks) {
  return (dataBlocks + RelativeFile::BlocksPerSide - 1) / RelativeFile::BlocksPerSide;
}

}  // namespace

int RelativeFile::Open(D64Image& image, const DirectoryEntry& entry) {
  *this = RelativeFile{};
  if (entry.RecordLength == 0 || entry.RecordLength > MaxRecordLength) return dos::RecordNotPresent;
  int blocks = 0;
  if (int error = ReadFileChain(image, entry.Track, entry.Sector, Data, &blocks)) {
    Data.clear();
    return error;
  }
  Length = entry.RecordLength;
  // Cuts off an incomplete record at the end: 254 bytes with records of 100 become 200, so that
  // Records() times Length is again the size of Data.
  Data.resize(Data.size() / static_cast<size_t>(Length) * static_cast<size_t>(Length));
  Entry = entry;
  Exists = true;
  // The side sectors are not read; their number follows from the data blocks.
  BlocksOwned = blocks + SidesFor(blocks);
  BlocksFree = DiskDirectory(image).BlocksFree();
  return dos::Ok;
}

int RelativeFile::Create(D64Image& image, std::string_view name, int recordLength) {
  *this = RelativeFile{};
  if (recordLength < 1 || recordLength > MaxRecordLength) return dos::OverflowInRecord;
  BlocksFree = DiskDirectory(image).BlocksFree();
  if (BlocksFree < 2) return dos::DiskFull;
  Length = recordLength;
  Entry.Name = std::string(name);
  Entry.RecordLength = static_cast<uint8_t>(recordLength);
  Dirty = true;
  // Asking for one record yields as many as fit in the first block, so a length of 100 starts with
  // 2 records.
  return Expand(1);
}

int RelativeFile::Expand(int records) {
  if (records <= Records()) return dos::Ok;
  const size_t bytes = static_cast<size_t>(records) * static_cast<size_t>(Length);
  const int dataBlocks = DataBlocksFor(bytes);
  const int sides = SidesFor(dataBlocks);
  if (sides > MaxSideSectors) return dos::FileTooLarge;
  // Save frees the file's present blocks before it allocates, so they count as room here.
  if (dataBlocks + sides > BlocksFree + BlocksOwned) return dos::DiskFull;
  // New records fill the last block, as the DOS adds whole blocks.
  const int total = dataBlocks * PerBlock / Length;
  // With a length of 100, asking for 3 records needs 300 bytes, so 2 blocks, and their 508 bytes
  // hold 5 records. The 8 bytes left over stay out of Data.
  for (int r = Records(); r < total; ++r) {
    Data.push_back(EmptyRecordMark);
    Data.insert(Data.end(), static_cast<size_t>(Length - 1), 0);
  }
  Dirty = true;
  return dos::Ok;
}

// The record becomes current even when an error is returned: after RecordNotPresent a Write can
// still create it, and after OverflowInRecord the offset is 0. Negative arguments count as 0.
int RelativeFile::Position(int record, int offset) {
  Current = std::max(0, record);
  Offset = 0;
  Written = Dropped = false;
  if (offset >= Length) return dos::OverflowInRecord;
  Offset = std::max(0, offset);
  return Current < Records() ? dos::Ok : dos::RecordNotPresent;
}

bool RelativeFile::Read(uint8_t& byte, bool& last) {
  if (Offset >= Length) {
    // A write filled the record and was never ended: reading goes on with the next one.
    ++Current;
    Offset = 0;
    Written = Dropped = false;
  }
  if (Current >= Records()) return false;
  const uint8_t* record = Data.data() + static_cast<size_t>(Current) * static_cast<size_t>(Length);
  int end = Length;
  while (end > 1 && record[end - 1] == 0) --end;
  // Trailing zeros are not sent, but at least one byte is. A record holding A, B, 0, 0 gives A,
  // then B with last set; read from offset 3, it gives one zero with last set.
  end = std::max(end, Offset + 1);
  byte = record[Offset++];
  last = Offset >= end;
  if (last) {
    ++Current;
    Offset = 0;
  }
  return true;
}

int RelativeFile::Write(uint8_t byte) {
  // Positioning past the end costs nothing until the first byte arrives. When Expand fails, that
  // byte is not stored and the array keeps its size.
  if (Current >= Records()) {
    if (int error = Expand(Current + 1)) return error;
  }
  if (Offset >= Length) {
    Dropped = true;
    return dos::OverflowInRecord;
  }
  Data[static_cast<size_t>(Current) * static_cast<size_t>(Length) + static_cast<size_t>(Offset++)] = byte;
  Written = true;
  Dirty = true;
  return dos::Ok;
}

int RelativeFile::EndWrite() {
  // Without a write since the last Position or EndWrite the current record must stay, or an empty
  // write would skip one.
  if (!Written && !Dropped) return dos::Ok;
  const bool dropped = Dropped;
  if (Current < Records()) {
    uint8_t* record = Data.data() + static_cast<size_t>(Current) * static_cast<size_t>(Length);
    // Clears what a longer earlier text left behind: 4 bytes written from the start of a 10-byte
    // record zero bytes 4 to 9. A full record has nothing left to clear.
    std::fill(record + Offset, record + Length, 0);
    ++Current;
  }
  Offset = 0;
  Written = Dropped = false;
  return dropped ? dos::OverflowInRecord : dos::Ok;
}

int RelativeFile::Save(D64Image& image) {
  if (!Dirty) return dos::Ok;
  DiskDirectory directory(image);
  // Takes the freed chains back into use. They are found from their first sectors, so this has to
  // run before any block is rewritten.
  auto restore = [&] {
    if (!Exists) return;
    directory.UseChain(Entry.Track, Entry.Sector);
    directory.UseChain(Entry.SideTrack, Entry.SideSector);
  };
  // Freed first so that the new chains may use the same blocks and the room check below counts
  // them.
  if (Exists) {
    directory.FreeChain(Entry.Track, Entry.Sector);
    directory.FreeChain(Entry.SideTrack, Entry.SideSector);
  }
  const int dataBlocks = DataBlocksFor(Data.size());
  const int sides = SidesFor(dataBlocks);
  if (sides > MaxSideSectors) {
    restore();
    return dos::FileTooLarge;
  }
  if (dataBlocks + sides > directory.BlocksFree()) {
    restore();
    return dos::DiskFull;
  }
  // Data blocks come first, then the side sectors, so side sector n is at index dataBlocks + n.
  std::vector<std::pair<int, int>> blocks;
  int track = 0, sector = 0;
  for (int i = 0; i < dataBlocks + sides; ++i) {
    // Cannot fail: the free blocks were counted above.
    if ((i == 0 ? directory.AllocateFirst(track, sector) : directory.AllocateNext(track, sector)) != dos::Ok)
      return dos::DiskFull;
    blocks.emplace_back(track, sector);
  }
  for (int i = 0; i < dataBlocks; ++i) {
    uint8_t* block = image.MutableSector(blocks[i].first, blocks[i].second);
    std::fill_n(block, D64Image::SectorSize, 0);
    const size_t from = static_cast<size_t>(i) * PerBlock;
    const size_t size = std::min<size_t>(PerBlock, Data.size() - std::min(Data.size(), from));
    std::copy_n(Data.begin() + static_cast<std::ptrdiff_t>(std::min(from, Data.size())), size, block + 2);
    if (i + 1 < dataBlocks) {
      block[0] = static_cast<uint8_t>(blocks[i + 1].first);
      block[1] = static_cast<uint8_t>(blocks[i + 1].second);
    } else {
      // The last block keeps link track 0 and gives the index of its last used byte: 500 bytes put
      // 246 in the second block, at 2 to 247, so this is 247.
      block[1] = static_cast<uint8_t>(size + 1);
    }
  }
  for (int n = 0; n < sides; ++n) {
    const auto [sideTrack, sideSector] = blocks[dataBlocks + n];
    uint8_t* side = image.MutableSector(sideTrack, sideSector);
    std::fill_n(side, D64Image::SectorSize, 0);
    const int first = n * BlocksPerSide;
    const int count = std::min(BlocksPerSide, dataBlocks - first);
    if (n + 1 < sides) {
      side[0] = static_cast<uint8_t>(blocks[dataBlocks + n + 1].first);
      side[1] = static_cast<uint8_t>(blocks[dataBlocks + n + 1].second);
    } else {
      // Same rule for the last side sector: 130 data blocks leave 10 addresses for the second one,
      // which end at byte 35. A full one ends at 255.
      side[1] = static_cast<uint8_t>(SideHeader + 2 * count - 1);
    }
    side[2] = static_cast<uint8_t>(n);
    side[3] = static_cast<uint8_t>(Length);
    // Every side sector lists all of them, itself included; the limit of 6 keeps the list within
    // bytes 4 to 15.
    for (int k = 0; k < sides; ++k) {
      side[4 + 2 * k] = static_cast<uint8_t>(blocks[dataBlocks + k].first);
      side[5 + 2 * k] = static_cast<uint8_t>(blocks[dataBlocks + k].second);
    }
    for (int k = 0; k < count; ++k) {
      side[SideHeader + 2 * k] = static_cast<uint8_t>(blocks[first + k].first);
      side[SideHeader + 2 * k + 1] = static_cast<uint8_t>(blocks[first + k].second);
    }
  }
  Entry.Type = DirectoryEntry::ClosedFlag | static_cast<uint8_t>(FileKind::Rel);
  Entry.Track = static_cast<uint8_t>(blocks[0].first);
  Entry.Sector = static_cast<uint8_t>(blocks[0].second);
  Entry.SideTrack = static_cast<uint8_t>(blocks[dataBlocks].first);
  Entry.SideSector = static_cast<uint8_t>(blocks[dataBlocks].second);
  Entry.RecordLength = static_cast<uint8_t>(Length);
  Entry.Blocks = static_cast<uint16_t>(dataBlocks + sides);
  if (Exists) {
    directory.UpdateEntry(Entry);
  } else if (int error = directory.AddEntry(Entry)) {
    // Without a directory entry nothing would refer to the new blocks, so they are given back.
    // Dirty stays set, and a later Save tries again.
    directory.FreeChain(Entry.Track, Entry.Sector);
    directory.FreeChain(Entry.SideTrack, Entry.SideSector);
    return error;
  }
  Exists = true;
  Dirty = false;
  BlocksOwned = dataBlocks + sides;
  return dos::Ok;
}

}  // namespace emulator
