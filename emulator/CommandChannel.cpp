/*
 * Carries out the text commands sent to the emulated disk drive and hands back its status line.
 * Execute picks the action by the command's first letter, and the outcome is left in Status. Read
 * turns that outcome into text and delivers it byte by byte. Pending and Position hold the line
 * being read; a new command or a reset discards the rest of it.
 */
#include "emulator/CommandChannel.h"

#include <cstdio>

#include "emulator/DiskDirectory.h"
#include "emulator/DiskFiles.h"
#include "emulator/DosError.h"

namespace emulator {

namespace {

constexpr size_t MaxCommand = 58;  // the drive's command buffer

// The text after the first ':', or nothing when there is none.
bool Argument(const std::string& command, std::string& argument) {
  const size_t colon = command.find(':');
  if (colon == std::string::npos) return false;
  argument = command.substr(colon + 1);
  return true;
}

}  // namespace

std::string CommandChannel::Message() const {
  const std::string text =
      Status.Error == dos::DosVersion ? Rom.DosName() : std::string(Rom.Message(Status.Error));
  // The remainders keep each number to two digits, so 120 scratched files would read as 20.
  char line[80];
  std::snprintf(line, sizeof line, "%02d,%s,%02d,%02d", Status.Error % 100, text.c_str(), Status.Track % 100,
                Status.Sector % 100);
  return line;
}

// The status returns to OK as soon as its line is built, not when the last byte is taken, so an
// outcome is reported once. The carriage return keeps Pending from being empty here, and `last`
// comes true with it.
uint8_t CommandChannel::Read(bool& last) {
  if (Position >= Pending.size()) {
    Pending = Message() + '\r';
    Position = 0;
    Status.Set(dos::Ok);
  }
  const uint8_t byte = static_cast<uint8_t>(Pending[Position++]);
  last = Position == Pending.size();
  return byte;
}

void CommandChannel::Reset() {
  Pending.clear();
  Position = 0;
  Status.Set(dos::DosVersion);
}

void CommandChannel::Execute(const std::string& text) {
  std::string command = text;
  while (!command.empty() && command.back() == '\r') command.pop_back();
  Pending.clear();
  Position = 0;
  // An empty command leaves Status alone, but the rest of a half-read message is already gone.
  if (command.empty()) return;
  // The length is checked without trailing carriage returns: 58 characters pass, 59 do not.
  if (command.size() > MaxCommand) return Status.Set(dos::SyntaxLongLine);
  switch (command[0]) {
    case 'I':
      return Status.Set(Media.CheckReadable());
    case 'V':
      return Validate();
    case 'S': {
      std::string argument;
      if (!Argument(command, argument)) return Status.Set(dos::SyntaxNoName);
      return Scratch(argument);
    }
    case 'R': {
      std::string argument;
      if (!Argument(command, argument)) return Status.Set(dos::SyntaxNoName);
      return Rename(argument);
    }
    case 'N': {
      std::string argument;
      if (!Argument(command, argument)) return Status.Set(dos::SyntaxNoName);
      return Format(argument);
    }
    case 'U':
      // These forms also close what the channels had open; the next message read is then the DOS
      // version.
      if (command.size() >= 2 && (command[1] == 'J' || command[1] == 'I' || command[1] == ':')) {
        Channels.Drop();
        return Reset();
      }
      return Status.Set(dos::SyntaxUnknownCommand);
    default:
      return Status.Set(dos::SyntaxUnknownCommand);
  }
}

void CommandChannel::Scratch(const std::string& argument) {
  if (int error = Media.CheckWritable()) return Status.Set(error, 18, 0);
  int total = 0;
  size_t from = 0;
  // For "A,B" the passes start at 0 and 2, and the next start, 4, ends the loop. A trailing comma
  // gives an empty pattern, which is skipped.
  while (from <= argument.size()) {
    size_t comma = argument.find(',', from);
    if (comma == std::string::npos) comma = argument.size();
    std::string pattern = argument.substr(from, comma - from);
    const size_t colon = pattern.find(':');
    if (colon != std::string::npos) pattern.erase(0, colon + 1);  // "S0:A,0:B"
    if (!pattern.empty()) {
      int count = 0;
      if (int error = ScratchDiskFiles(Media.Image, pattern, count)) {
        // Files scratched by earlier patterns are still committed; the scratch error is reported
        // rather than the result of Commit.
        Media.Commit();
        return Status.Set(error);
      }
      total += count;
    }
    from = comma + 1;
  }
  if (int error = Media.Commit()) return Status.Set(error);
  Status.Set(dos::FilesScratched, total, 0);
}

// The argument has the new name first: "NEW=0:OLD" renames OLD to NEW, the drive number before the
// old name being cut off. A failed rename returns without a commit.
void CommandChannel::Rename(const std::string& argument) {
  const size_t equals = argument.find('=');
  if (equals == std::string::npos) return Status.Set(dos::SyntaxNoName);
  const std::string newName = argument.substr(0, equals);
  std::string oldName = argument.substr(equals + 1);
  const size_t colon = oldName.find(':');
  if (colon != std::string::npos) oldName.erase(0, colon + 1);
  if (int error = Media.CheckWritable()) return Status.Set(error, 18, 0);
  if (int error = RenameDiskFile(Media.Image, newName, oldName)) return Status.Set(error);
  Status.Set(Media.Commit());
}

void CommandChannel::Format(const std::string& argument) {
  if (Media.Status() == DriveMedia::State::Empty) return Status.Set(dos::DriveNotReady);
  if (Media.ReadOnly()) return Status.Set(dos::WriteProtectOn, 18, 0);
  const size_t comma = argument.find(',');
  const std::string name = argument.substr(0, comma);
  if (name.size() > DiskDirectory::NameLength) return Status.Set(dos::SyntaxBadName);
  Channels.Drop();
  DiskDirectory directory(Media.Image);
  if (comma != std::string::npos) {
    // At most two characters are taken: "GAMES,A12" gives the name GAMES and the id A1.
    const std::string id = argument.substr(comma + 1, 2);
    directory.Format(name, &id);
  } else {
    // Keeping the old id needs a disk in the Ready state; a format with a new id does not ask for
    // that.
    if (Media.Status() != DriveMedia::State::Ready) return Status.Set(dos::ReadErrorNoSync, 18, 0);
    directory.Format(name, nullptr);  // a short format: new directory, the old id
  }
  Status.Set(Media.Commit());
}

void CommandChannel::Validate() {
  if (int error = Media.CheckWritable()) return Status.Set(error, 18, 0);
  // Commit runs even when validation fails, and the validation error then takes precedence over
  // its result.
  const int error = DiskDirectory(Media.Image).Validate();
  const int written = Media.Commit();
  Status.Set(error ? error : written);
}

}  // namespace emulator
