#pragma once
// A relative file (REL) as the DOS keeps it: fixed-length records packed one after another
// over the data blocks, and side sectors that list the data blocks so that a record can be
// found without walking the chain. Side sector n: link, n, record length, the six side
// sectors' addresses (bytes 4-15), then up to 120 data block addresses. The directory entry
// holds the first side sector and the record length.
//
// The records are held in memory while the file is open and written back, data chain and side
// sectors anew, by Save() (when the channel is closed), as the other files are.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/drive/DiskDirectory.h"

namespace emulator {

class RelativeFile {
 public:
  static constexpr int MaxSideSectors = 6;
  static constexpr int BlocksPerSide = 120;
  static constexpr int MaxRecordLength = 254;

  // Opens an existing REL entry: its data chain is read whole.
  int Open(D64Image& image, const DirectoryEntry& entry);
  // A new file of `recordLength` (1-254) holding one block of empty records; nothing is
  // written before Save(). DiskFull when the disk has no room for a block and a side sector.
  int Create(D64Image& image, std::string_view name, int recordLength);

  int RecordLength() const { return Length; }
  int Records() const { return Length ? static_cast<int>(Data.size()) / Length : 0; }
  bool Modified() const { return Dirty; }

  // Positions on `record` (0-based) at `offset` in it: Ok, RecordNotPresent beyond the last
  // record (a write there adds records), OverflowInRecord when `offset` is past the length.
  int Position(int record, int offset);
  // The next byte of the current record: a record reads up to its last non-zero byte, whose
  // `last` is set; then the next record follows. False beyond the last record.
  bool Read(uint8_t& byte, bool& last);
  // Writes into the current record, adding records up to it first (RecordNotPresent is no
  // error then); bytes past its end are dropped with OverflowInRecord.
  int Write(uint8_t byte);
  // The end of a write (the last byte of a PRINT#): the rest of the record is cleared and the
  // next record becomes current. Returns OverflowInRecord when bytes were dropped.
  int EndWrite();

  // Writes the file back: new data chain and side sectors, the directory entry added or
  // updated. DiskFull leaves the disk as it was.
  int Save(D64Image& image);

 private:
  int Expand(int records);

  std::vector<uint8_t> Data;  // Records() * Length bytes
  DirectoryEntry Entry;
  bool Exists = false;
  bool Dirty = false;
  int Length = 0;
  int Current = 0;  // record
  int Offset = 0;   // byte in the record
  bool Written = false, Dropped = false;
  int BlocksOwned = 0;  // blocks the file holds on the disk now
  int BlocksFree = 0;   // free blocks on the disk when opened (less what the file has grown by)
};

}  // namespace emulator
