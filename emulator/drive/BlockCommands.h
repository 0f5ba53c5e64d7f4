#pragma once
// The direct-access commands of the command channel, on the buffer channels ("#"):
//   U1/UA ch dr t s   read a block into the channel's buffer, all 256 bytes readable (pointer 0)
//   U2/UB ch dr t s   write the buffer as it stands
//   B-R ch dr t s     read a block; byte 0 is the count: the channel sends bytes 1..count
//   B-W ch dr t s     write the buffer with byte 0 set to the last byte written (pointer - 1)
//   B-P ch pos        set the buffer pointer
//   B-A dr t s        allocate a block in the BAM; a used one gives 65,NO BLOCK with the next
//                     free block after it (00,00 when there is none)
//   B-F dr t s        free a block
//   B-E, U3-U8        read the block (B-E) and answer OK: no drive CPU runs the code
//   M-R lo hi [n]     n bytes (1 when absent or 0) of drive memory, sent on channel 15
//   M-W lo hi n data  into drive RAM ($0000-$07FF; the buffers are $0300-$07FF)
//   M-E lo hi         answers OK, nothing runs
// Parameters are decimal numbers after a ':' (or after the command), separated by spaces,
// commas or cursor-right; M- commands take binary bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "emulator/drive/DosChannels.h"
#include "emulator/drive/DriveMedia.h"
#include "emulator/drive/DriveRom.h"

namespace emulator {

class BlockCommands {
 public:
  BlockCommands(DriveMedia& media, DosChannels& channels, DosStatus& status, const DriveRom& rom)
      : Media(media), Channels(channels), Status(status), Rom(rom) {}

  // Runs `command` (as received, a trailing CR included) when it is one of the above and sets
  // the status; `reply` gets the bytes M-R sends. False when the command is not one of these.
  bool Execute(const std::string& command, std::vector<uint8_t>& reply);

 private:
  void ReadBlock(const std::vector<int>& arguments, bool withCount, bool execute);
  void WriteBlock(const std::vector<int>& arguments, bool withCount);
  void Allocate(const std::vector<int>& arguments);
  void Free(const std::vector<int>& arguments);
  void Memory(const std::string& command, std::vector<uint8_t>& reply);

  DriveMedia& Media;
  DosChannels& Channels;
  DosStatus& Status;
  const DriveRom& Rom;
};

// The decimal parameters of a command; false on anything else than digits and separators.
bool ParseBlockArguments(const std::string& text, std::vector<int>& arguments);

}  // namespace emulator
