/*
 * Takes whole command strings and hands back the answer byte by byte. Execute drops unread output,
 * then offers the text to the record positioning, to BlockCommands and last to its own commands,
 * chosen by first letter. Outcomes go into the Status shared with BlockCommands, while M-R bytes
 * go straight into Pending. Read empties Pending first and turns Status into text when nothing is
 * left. Commands that change the disk check the medium, alter the image in memory and then call
 * Media.Commit().
 */
#include "emulator/drive/CommandChannel.h"

#include <algorithm>
#include <cstdio>

#include "emulator/drive/DiskDirectory.h"
#include "emulator/drive/DiskFiles.h"
#include "emulator/drive/DosError.h"

namespace emulator {

namespace {

// Counted without the trailing CR.
constexpr size_t MaxCommand = 58;  // the drive's command buffer

// The text after the first ':', or nothing when there is none.
bool Argument(const std::string& command, std::string& argument) {
  // Whatever precedes the colon is dropped, so "S0:A" and "SCRATCH:A" both give "A". "S:" succeeds
  // with an empty argument.
  const size_t colon = command.find(':');
  if (colon == std::string::npos) return false;
  argument = command.substr(colon + 1);
  return true;
}

}  // namespace

std::string CommandChannel::Message() const {
  const std::string text =
      Status.Error == dos::DosVersion ? Rom.DosName() : std::string(Rom.Message(Status.Error));
  // Each number is reduced to two digits, and snprintf cuts an overlong text to fit the buffer.
  char line[80];
  std::snprintf(line, sizeof line, "%02d,%s,%02d,%02d", Status.Error % 100, text.c_str(), Status.Track % 100,
                Status.Sector % 100);
  return line;
}

uint8_t CommandChannel::Read(bool& last) {
  if (Position >= Pending.size()) {
    // The line is fixed at its first byte and Status is cleared at once, so a result set while the
    // line is being read waits for the next one. After an M-R reply the status line follows in the
    // same way.
    Pending = Message() + '\r';
    Position = 0;
    Status.Set(dos::Ok);
  }
  const uint8_t byte = static_cast<uint8_t>(Pending[Position++]);
  // Position has already moved on, so this is true for the byte being returned. In an M-R reply
  // that byte can have any value.
  last = Position == Pending.size();
  return byte;
}

void CommandChannel::Reset() {
  Pending.clear();
  Position = 0;
  Status.Set(dos::DosVersion);
}

void CommandChannel::Execute(const std::string& text) {
  Pending.clear();
  Position = 0;
  // P and M- take binary bytes, which may be 13: they see the command as it came.
  if (!text.empty() && text[0] == 'P') return PositionRecord(text);
  // The extra one leaves room for the CR. Longer text skips the block commands and meets the
  // length check below.
  if (text.size() <= MaxCommand + 1) {
    std::vector<uint8_t> reply;
    if (Block.Execute(text, reply)) {
      // The reply is empty for everything but M-R, and Read then goes on to the status line.
      Pending.assign(reply.begin(), reply.end());
      return;
    }
  }
  std::string command = text;
  while (!command.empty() && command.back() == '\r') command.pop_back();
  // A bare CR leaves the earlier status in place to be read.
  if (command.empty()) return;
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
    case 'C': {
      std::string argument;
      if (!Argument(command, argument)) return Status.Set(dos::SyntaxNoName);
      return Copy(argument);
    }
    case 'N': {
      std::string argument;
      if (!Argument(command, argument)) return Status.Set(dos::SyntaxNoName);
      return Format(argument);
    }
    case 'U':
      if (command.size() >= 2 && (command[1] == 'J' || command[1] == 'I' || command[1] == ':')) {
        // Reset() comes last, so the status left behind is the DOS version message.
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
  // The <= gives an empty argument one pass, where its empty pattern is skipped and the answer is
  // zero files.
  while (from <= argument.size()) {
    size_t comma = argument.find(',', from);
    if (comma == std::string::npos) comma = argument.size();
    std::string pattern = argument.substr(from, comma - from);
    const size_t colon = pattern.find(':');
    if (colon != std::string::npos) pattern.erase(0, colon + 1);  // "S0:A,0:B"
    if (!pattern.empty()) {
      int count = 0;
      if (int error = ScratchDiskFiles(Media.Image, pattern, count)) {
        // Earlier patterns may already have removed files, so those changes are committed even
        // though the error is what gets reported.
        Media.Commit();
        return Status.Set(error);
      }
      total += count;
    }
    from = comma + 1;
  }
  if (int error = Media.Commit()) return Status.Set(error);
  // The number of files travels in the track field: two files scratched read as 02 there.
  Status.Set(dos::FilesScratched, total, 0);
}

void CommandChannel::Copy(const std::string& argument) {
  const size_t equals = argument.find('=');
  if (equals == std::string::npos) return Status.Set(dos::SyntaxNoName);
  const std::string newName = argument.substr(0, equals);
  std::vector<std::string> sources;
  // The whole list is parsed before the image is touched, so a bad source changes nothing. With
  // "NEW=" the <= still allows one pass, which finds the empty name and refuses it.
  for (size_t from = equals + 1; from <= argument.size();) {
    size_t comma = argument.find(',', from);
    if (comma == std::string::npos) comma = argument.size();
    std::string source = argument.substr(from, comma - from);
    const size_t colon = source.find(':');
    if (colon != std::string::npos) source.erase(0, colon + 1);  // "C:NEW=0:A,0:B"
    if (source.empty()) return Status.Set(dos::SyntaxNoName);
    sources.push_back(source);
    from = comma + 1;
  }
  if (int error = Media.CheckWritable()) return Status.Set(error, 18, 0);
  if (int error = CopyDiskFiles(Media.Image, newName, sources)) return Status.Set(error);
  Status.Set(Media.Commit());
}

// "P" channel record-low record-high position: the channel byte is taken as 96 + channel or
// the channel alone; record and position count from 1 (0 counts as 1).
void CommandChannel::PositionRecord(std::string command) {
  // Execute has seen the leading 'P', so the string is not empty here.
  if (command.back() == '\r') command.pop_back();
  if (command.size() < 2) return Status.Set(dos::SyntaxError);
  auto byte = [&](size_t at, int absent) {
    return at < command.size() ? static_cast<uint8_t>(command[at]) : absent;
  };
  // 98, which is 96 + 2, and plain 2 both give channel 2.
  const int channel = byte(1, 0) & 0x0F;
  // Low byte first: 44 and 1 make record 300, handed on as 299 because DosChannels is given
  // numbers from 0.
  const int record = std::max(1, byte(2, 1) | byte(3, 0) << 8);
  const int position = std::max(1, byte(4, 1));
  Status.Set(Channels.PositionRecord(channel, record - 1, position - 1));
}

void CommandChannel::Rename(const std::string& argument) {
  // The new name comes first: "NEW=OLD".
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
  // The medium's state is tested here instead of through CheckWritable(), since a full format is
  // also allowed while the state is not yet Ready.
  if (Media.Status() == DriveMedia::State::Empty) return Status.Set(dos::DriveNotReady);
  if (Media.ReadOnly()) return Status.Set(dos::WriteProtectOn, 18, 0);
  const size_t comma = argument.find(',');
  const std::string name = argument.substr(0, comma);
  if (name.size() > DiskDirectory::NameLength) return Status.Set(dos::SyntaxBadName);
  // Open channels belong to files that the new directory will not contain. The name is checked
  // first, so a name that is too long leaves them open.
  Channels.Drop();
  DiskDirectory directory(Media.Image);
  if (comma != std::string::npos) {
    const std::string id = argument.substr(comma + 1, 2);
    directory.Format(name, &id);
  } else {
    // Without a new id the old one must be kept, which needs a disk that is already formatted.
    if (Media.Status() != DriveMedia::State::Ready) return Status.Set(dos::ReadErrorNoSync, 18, 0);
    directory.Format(name, nullptr);  // a short format: new directory, the old id
  }
  Status.Set(Media.Commit());
}

void CommandChannel::Validate() {
  if (int error = Media.CheckWritable()) return Status.Set(error, 18, 0);
  const int error = DiskDirectory(Media.Image).Validate();
  // The commit runs even after a failed validation, whose error takes precedence over a write
  // error.
  const int written = Media.Commit();
  Status.Set(error ? error : written);
}

}  // namespace emulator
