/*
 * Carries out the commands that work on disk blocks and drive memory directly. Execute recognises
 * the command, turns its text parameters into numbers and hands them to one handler, which leaves
 * the outcome in the shared Status. Block data passes between the disk image and the channel's
 * buffer in drive memory, where the channel's pointer says what the program reads or writes next.
 * Handlers check parameters, channel, medium and sector before they touch the image, and changes
 * to the image end with Media.Commit().
 */
#include "emulator/drive/BlockCommands.h"

#include <algorithm>

#include "emulator/drive/DiskDirectory.h"
#include "emulator/drive/DosError.h"

namespace emulator {

namespace {

constexpr char CursorRight = 29;
// Numbers stop growing here, so a long run of digits cannot overflow, and 999 still fails as a
// track or sector.
constexpr size_t MaxArgument = 999;

// Where the parameters of a block command start: after its ':' or, without one, after the
// command word ("U1 2 0 18 0", "B-R 2 0 18 0", "BLOCK-READ 2 0 18 0").
size_t ArgumentsStart(const std::string& command) {
  const size_t colon = command.find(':');
  if (colon != std::string::npos) return colon + 1;
  // The letter scan below would stop at the '1' of "U1 2 0 18 0" and take it for the channel, so
  // both characters are skipped here.
  if (command[0] == 'U') return 2;
  size_t at = 0;
  while (at < command.size() && ((command[at] >= 'A' && command[at] <= 'Z') || command[at] == '-')) ++at;
  return at;
}

// The letter that names a block command: "B-R" and "BLOCK-READ" both give 'R'.
char BlockLetter(const std::string& command) {
  // A dash at the very end gives 0, which Execute answers as an unknown command.
  const size_t dash = command.find('-');
  return dash != std::string::npos && dash + 1 < command.size() ? command[dash + 1] : 0;
}

}  // namespace

// Runs of separators count as one, so "2, 0" gives two values, and empty text succeeds with none:
// callers must check the count. A minus sign is refused, so values are 0 to 999.
bool ParseBlockArguments(const std::string& text, std::vector<int>& arguments) {
  arguments.clear();
  size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (c == ' ' || c == ',' || c == CursorRight || c == ':' || c == '\r') {
      ++at;
      continue;
    }
    if (c < '0' || c > '9') return false;
    size_t value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      // "1234" goes 1, 12, 123, then min(999, 1234) = 999.
      value = std::min(MaxArgument, value * 10 + static_cast<size_t>(text[at] - '0'));
      ++at;
    }
    arguments.push_back(static_cast<int>(value));
  }
  return true;
}

// True means the command belonged here, even when it failed; the result is in Status.
// CommandChannel tries its own commands after false.
bool BlockCommands::Execute(const std::string& command, std::vector<uint8_t>& reply) {
  if (command.size() < 2) return false;
  // This comes before any parsing, because the bytes after "M-R" or "M-W" are binary and could
  // look like separators or digits.
  if (command.compare(0, 2, "M-") == 0) {
    Memory(command, reply);
    return true;
  }
  char action = 0;
  bool withCount = false;
  if (command[0] == 'U') {
    switch (command[1]) {
      case '1':
      case 'A':
        action = 'R';
        break;
      case '2':
      case 'B':
        action = 'W';
        break;
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case 'C':
      case 'D':
      case 'E':
      case 'F':
      case 'G':
      case 'H':
        // Jumps into a buffer's code: nothing to run it.
        Status.Set(dos::Ok);
        return true;
      default:
        // UI, UJ and "U:" end up here, and CommandChannel then treats them as resets.
        return false;
    }
  } else if (command[0] == 'B' && command.find('-') != std::string::npos) {
    action = BlockLetter(command);
    withCount = true;
  } else {
    return false;
  }
  std::vector<int> arguments;
  if (!ParseBlockArguments(command.substr(ArgumentsStart(command)), arguments)) {
    Status.Set(dos::SyntaxError);
    return true;
  }
  switch (action) {
    case 'R':
      ReadBlock(arguments, withCount, false);
      break;
    case 'E':
      ReadBlock(arguments, true, true);
      break;
    case 'W':
      WriteBlock(arguments, withCount);
      break;
    case 'A':
      Allocate(arguments);
      break;
    case 'F':
      Free(arguments);
      break;
    case 'P':
      if (arguments.size() < 2) {
        Status.Set(dos::SyntaxError);
      } else if (Channels.BufferOf(arguments[0]) < 0) {
        Status.Set(dos::NoChannel);
      } else {
        Channels.SetPointer(arguments[0], arguments[1]);
        Status.Set(dos::Ok);
      }
      break;
    default:
      Status.Set(dos::SyntaxUnknownCommand);
      break;
  }
  return true;
}

void BlockCommands::ReadBlock(const std::vector<int>& arguments, bool withCount, bool execute) {
  // The list is ch dr t s, which puts the track at index 2 and the sector at 3.
  if (arguments.size() < 4) return Status.Set(dos::SyntaxError);
  const int channel = arguments[0], track = arguments[2], sector = arguments[3];
  const int buffer = Channels.BufferOf(channel);
  if (buffer < 0) return Status.Set(dos::NoChannel);
  if (int error = Media.CheckReadable()) return Status.Set(error, track, sector);
  // Sector() does not check its arguments: the index -1 of a missing sector would become an
  // address outside the image.
  if (!D64Image::ValidSector(track, sector)) return Status.Set(dos::IllegalTrackOrSector, track, sector);
  uint8_t* data = Channels.Memory.Buffer(buffer);
  // The copy is made before the recorded error is looked up, so the buffer holds the block's bytes
  // even when the status reports a bad read.
  std::copy_n(Media.Image.Sector(track, sector), D64Image::SectorSize, data);
  if (withCount && !execute) {
    // With a count byte of 5 the program gets bytes 1 to 5; U1 and B-E take the other branch and
    // expose bytes 0 to 255.
    Channels.SetPointer(channel, 1, data[0]);
  } else {
    Channels.SetPointer(channel, 0, 255);
  }
  const int error = Media.Image.ReadError(track, sector);
  Status.Set(error, error ? track : 0, error ? sector : 0);
}

void BlockCommands::WriteBlock(const std::vector<int>& arguments, bool withCount) {
  if (arguments.size() < 4) return Status.Set(dos::SyntaxError);
  const int channel = arguments[0], track = arguments[2], sector = arguments[3];
  const int buffer = Channels.BufferOf(channel);
  if (buffer < 0) return Status.Set(dos::NoChannel);
  if (int error = Media.CheckWritable()) return Status.Set(error, track, sector);
  if (!D64Image::ValidSector(track, sector)) return Status.Set(dos::IllegalTrackOrSector, track, sector);
  uint8_t* data = Channels.Memory.Buffer(buffer);
  // The pointer stands one past the last byte written: after filling bytes 1 to 5 it is 6, and
  // byte 0 becomes 5. A pointer of 0 wraps to 255. This must precede the copy, or the disk would
  // get the old count.
  if (withCount) data[0] = static_cast<uint8_t>(Channels.Pointer(channel) - 1);
  // MutableSector() marks the image as modified, so it is called after every check has passed.
  std::copy_n(data, D64Image::SectorSize, Media.Image.MutableSector(track, sector));
  Status.Set(Media.Commit());
}

void BlockCommands::Allocate(const std::vector<int>& arguments) {
  // No channel takes part here: the list is dr t s, one shorter than for a block read.
  if (arguments.size() < 3) return Status.Set(dos::SyntaxError);
  const int track = arguments[1], sector = arguments[2];
  if (int error = Media.CheckWritable()) return Status.Set(error, track, sector);
  if (!D64Image::ValidSector(track, sector)) return Status.Set(dos::IllegalTrackOrSector, track, sector);
  DiskDirectory directory(Media.Image);
  if (directory.IsFree(track, sector)) {
    directory.SetFree(track, sector, false);
    return Status.Set(Media.Commit());
  }
  // Taken: the next free block after it, on this track and then the tracks above (not the
  // directory track), for the program to try.
  for (int t = track, s = sector + 1; t <= D64Image::Tracks; ++t, s = 0) {
    // The directory track is skipped when the search climbs to it, but not when the program asked
    // for it. A taken 17,20 starts at s = 21, past that track's last sector, and the search goes
    // on from sector 0 of a higher track.
    if (t != track && t == DiskDirectory::DirTrack) continue;
    for (; s < D64Image::SectorsOnTrack(t); ++s)
      if (directory.IsFree(t, s)) return Status.Set(dos::NoBlock, t, s);
  }
  // Lower tracks were not searched, so 0,0 does not mean that the disk is full.
  Status.Set(dos::NoBlock, 0, 0);
}

void BlockCommands::Free(const std::vector<int>& arguments) {
  if (arguments.size() < 3) return Status.Set(dos::SyntaxError);
  const int track = arguments[1], sector = arguments[2];
  if (int error = Media.CheckWritable()) return Status.Set(error, track, sector);
  if (!D64Image::ValidSector(track, sector)) return Status.Set(dos::IllegalTrackOrSector, track, sector);
  // The block's present state is not asked, so freeing a free block is no error.
  DiskDirectory(Media.Image).SetFree(track, sector, true);
  Status.Set(Media.Commit());
}

void BlockCommands::Memory(const std::string& command, std::vector<uint8_t>& reply) {
  // Binary parameters: a CR that PRINT# adds at the end is not one of them.
  std::string text = command;
  if (text.back() == '\r') text.pop_back();
  const char action = text.size() > 2 ? text[2] : 0;
  // Three command characters and two address bytes are the minimum. A known letter with too little
  // after it is a syntax error, any other letter an unknown command.
  if (text.size() < 5 || (action != 'R' && action != 'W' && action != 'E'))
    return Status.Set(action == 'R' || action == 'W' || action == 'E' ? dos::SyntaxError
                                                                      : dos::SyntaxUnknownCommand);
  // Low byte first: 0 and 3 give $0300. The uint8_t casts keep bytes above 127 from turning
  // negative where char is signed.
  const uint16_t address =
      static_cast<uint16_t>(static_cast<uint8_t>(text[3]) | static_cast<uint8_t>(text[4]) << 8);
  if (action == 'R') {
    int count = text.size() > 5 ? static_cast<uint8_t>(text[5]) : 1;
    if (count == 0) count = 1;
    reply.clear();
    for (int i = 0; i < count; ++i)
      reply.push_back(Channels.Memory.Read(static_cast<uint16_t>(address + i), Rom));
  } else if (action == 'W') {
    // The count says where the data ends, so a data byte of 13 at the end is kept.
    if (command.size() < 6) return Status.Set(dos::SyntaxError);
    // A count larger than the data sent is cut to what arrived: 34 with 10 bytes writes 10. The
    // size check above keeps the subtraction from wrapping below zero.
    const size_t count = std::min<size_t>(static_cast<uint8_t>(command[5]), command.size() - 6);
    for (size_t i = 0; i < count; ++i)
      Channels.Memory.Write(static_cast<uint16_t>(address + i), static_cast<uint8_t>(command[6 + i]));
  }
  Status.Set(dos::Ok);
}

}  // namespace emulator
