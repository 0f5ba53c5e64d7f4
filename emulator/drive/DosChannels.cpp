/*
 * Turns the name sent to a data channel into an open channel and moves its bytes one at a time.
 * Open ends the channel's previous use, parses the name, and either builds a directory listing or
 * hands over to a helper. The channel's state is set only after the checks have passed, so a
 * failed open leaves it Closed. Read and Write then choose their path by that state. File data
 * being written stays in memory until Close saves it and commits the image. Opens and closes
 * report through the shared status, where a later result replaces an earlier one.
 */
#include "emulator/drive/DosChannels.h"

#include "emulator/drive/DirectoryListing.h"
#include "emulator/drive/DiskFiles.h"
#include "emulator/drive/DosError.h"

namespace emulator {

namespace {

constexpr int SaveChannel = 1, LoadChannel = 0;
// 664 * 254 = 168,656 bytes. A 256-byte block carries 254 bytes of data because its first two link
// to the next block.
constexpr size_t MaxFileBytes = 664 * 254;  // everything a disk holds

struct FileRequest {
  bool Directory = false;
  bool Replace = false;
  std::string Name;       // or the directory's pattern
  char Kind = 0;          // 'S', 'P', 'U', 'L' or 0
  char Mode = 0;          // 'R', 'W', 'A', 'M' or 0
  int RecordLength = -1;  // ",L,"+length of a relative file
};

// "[@][drive:]NAME[,type][,mode]" and "$[drive][:pattern]".
FileRequest ParseName(std::string name) {
  FileRequest request;
  // "$0:A*" gives the pattern "A*". Without a colon, as in "$" or "$0", the pattern stays empty.
  if (!name.empty() && name[0] == '$') {
    request.Directory = true;
    const size_t colon = name.find(':');
    request.Name = colon == std::string::npos ? std::string() : name.substr(colon + 1);
    return request;
  }
  // "@0:NAME,S,W" sets Replace here, loses "0:" at the colon below, and ends as Name "NAME", Kind
  // 'S', Mode 'W'.
  if (!name.empty() && name[0] == '@') {
    request.Replace = true;
    name.erase(0, 1);
  }
  // The record length is a byte of any value, a comma or colon included.
  const size_t relative = name.find(",L,");
  // This part is cut off before the colon and comma searches, so a length byte of 58 or 44 is not
  // taken for a separator. "DATA,L," followed by byte 100 gives RecordLength 100; with no byte
  // after the comma it stays -1, which OpenRelative accepts only for an existing file.
  if (relative != std::string::npos) {
    request.Kind = 'L';
    if (relative + 3 < name.size()) request.RecordLength = static_cast<uint8_t>(name[relative + 3]);
    name.erase(relative);
  }
  const size_t colon = name.find(':');
  if (colon != std::string::npos) name.erase(0, colon + 1);
  size_t comma = name.find(',');
  request.Name = name.substr(0, comma);
  while (comma != std::string::npos) {
    const size_t next = name.find(',', comma + 1);
    // Only the first letter of a field counts, so ",SEQ,WRITE" means the same as ",S,W". Fields
    // may come in either order, a later one overrides an earlier one of the same sort, and unknown
    // letters are ignored.
    const char letter = comma + 1 < name.size() ? name[comma + 1] : 0;
    if (letter == 'S' || letter == 'P' || letter == 'U' || letter == 'L') request.Kind = letter;
    if (letter == 'R' || letter == 'W' || letter == 'A' || letter == 'M') request.Mode = letter;
    comma = next;
  }
  return request;
}

// The -1 for "no kind given" is what OpenRead takes as "accept any kind" in its type check.
int KindOf(char letter) {
  switch (letter) {
    case 'S':
      return static_cast<int>(FileKind::Seq);
    case 'P':
      return static_cast<int>(FileKind::Prg);
    case 'U':
      return static_cast<int>(FileKind::Usr);
    case 'L':
      return static_cast<int>(FileKind::Rel);
    default:
      return -1;
  }
}

}  // namespace

void DosChannels::Open(int channel, const std::string& name) {
  if (!Valid(channel)) return;
  // Closing first saves a file still being written here and frees a held buffer, so "#" can pick
  // that buffer again. The status of the open then replaces that of the close.
  Close(channel);
  Channel& ch = Channels[channel];
  if (!name.empty() && name[0] == '#') return OpenBuffer(ch, name.substr(1));
  const FileRequest request = ParseName(name);
  if (request.Directory) {
    if (channel == SaveChannel) return Status.Set(dos::FileTypeMismatch);
    if (int error = Media.CheckReadable()) return Status.Set(error, 18, 0);
    if (int error = DirectoryListing(Media.Image, request.Name, ch.Data)) return Status.Set(error, 18, 0);
    ch.State = Mode::Read;
    ch.Position = 0;
    return Status.Set(dos::Ok);
  }
  if (request.Name.empty()) return Status.Set(dos::SyntaxNoName);
  const bool loadOrSave = channel == SaveChannel || channel == LoadChannel;
  if (request.Kind == 'L') {
    if (loadOrSave) return Status.Set(dos::FileTypeMismatch);
    return OpenRelative(ch, request.Name, request.RecordLength);
  }
  // Channel 1 writes and channel 0 reads whatever mode the name asks for. The other channels write
  // only with 'W' or 'A'; no mode, 'R' and 'M' all lead to reading.
  const bool write = channel == SaveChannel || (!loadOrSave && (request.Mode == 'W' || request.Mode == 'A'));
  if (!write) {
    // An existing relative file opens by its name alone, except for LOAD.
    DirectoryEntry entry;
    // This is only a probe: if it finds no relative file, OpenRead repeats the checks and reports
    // the error. The -1 passed on accepts whatever record length the file has.
    if (!loadOrSave && !request.Kind && Media.CheckReadable() == dos::Ok &&
        DiskDirectory(Media.Image).Find(request.Name, entry) == dos::Ok &&
        entry.Kind() == static_cast<int>(FileKind::Rel))
      return OpenRelative(ch, request.Name, -1);
    return OpenRead(ch, request.Name, KindOf(request.Kind));
  }
  FileKind kind = channel == SaveChannel ? FileKind::Prg : FileKind::Seq;
  // 'L' was handled above, so the letter is 'S', 'P' or 'U' here and KindOf cannot return -1 into
  // the cast.
  if (request.Kind) kind = static_cast<FileKind>(KindOf(request.Kind));
  OpenWrite(ch, request.Name, kind, request.Replace, request.Mode == 'A');
}

void DosChannels::OpenRead(Channel& channel, const std::string& pattern, int wantedKind) {
  if (int error = Media.CheckReadable()) return Status.Set(error, 18, 0);
  DirectoryEntry entry;
  DiskDirectory directory(Media.Image);
  if (int error = directory.Find(pattern, entry)) return Status.Set(error);
  if (wantedKind >= 0 && entry.Kind() != wantedKind) return Status.Set(dos::FileTypeMismatch);
  // Catches a relative file when no kind was asked for, such as a LOAD by name alone.
  if (entry.Kind() == static_cast<int>(FileKind::Rel)) return Status.Set(dos::FileTypeMismatch);
  if (int error = ReadFileChain(Media.Image, entry.Track, entry.Sector, channel.Data))
    return Status.Set(error, entry.Track, entry.Sector);
  channel.State = Mode::Read;
  channel.Position = 0;
  Status.Set(dos::Ok);
}

// Only checks and prepares; the disk is not changed before Close. Appending reads the whole old
// file into Data, lets Write add bytes behind it, and saves the result as a replacement.
void DosChannels::OpenWrite(Channel& channel, const std::string& name, FileKind kind, bool replace,
                            bool append) {
  if (int error = Media.CheckWritable()) return Status.Set(error, 18, 0);
  if (!ValidNewName(name)) return Status.Set(dos::SyntaxBadName);
  DirectoryEntry entry;
  const int found = DiskDirectory(Media.Image).Find(name, entry);
  // A missing file is the normal case for a new name, so only other errors stop the open here.
  if (found != dos::Ok && found != dos::FileNotFound) return Status.Set(found);
  channel.Data.clear();
  if (append) {
    if (found != dos::Ok) return Status.Set(dos::FileNotFound);
    if (int error = ReadFileChain(Media.Image, entry.Track, entry.Sector, channel.Data))
      return Status.Set(error);
    // An appended file keeps the kind it has on disk, whatever the name asked for. Replace must be
    // set, or SaveDiskFile would answer FileExists at the close.
    kind = static_cast<FileKind>(entry.Kind());
    replace = true;
  } else if (found == dos::Ok && !replace) {
    return Status.Set(dos::FileExists);
  }
  channel.State = Mode::Write;
  channel.Name = name;
  channel.Kind = kind;
  channel.Replace = replace;
  channel.Overflow = false;
  Status.Set(dos::Ok);
}

// "#" takes the lowest free buffer and "#3" only buffer 3. A buffer that is taken or out of range,
// such as "#7", gives NoChannel, while "#x" is a syntax error.
void DosChannels::OpenBuffer(Channel& channel, const std::string& number) {
  int buffer = -1;
  if (number.empty()) {
    for (int b = 0; b < DriveMemory::Buffers && buffer < 0; ++b)
      if (!BufferTaken(b)) buffer = b;
  } else {
    // At most three digits reach std::stoi, so it can neither throw nor overflow.
    if (number.size() > 3 || number.find_first_not_of("0123456789") != std::string::npos)
      return Status.Set(dos::SyntaxError);
    const int wanted = std::stoi(number);
    if (wanted < DriveMemory::Buffers && !BufferTaken(wanted)) buffer = wanted;
  }
  if (buffer < 0) return Status.Set(dos::NoChannel);
  channel.State = Mode::Buffer;
  channel.Buffer = buffer;
  // After the buffer's number has been sent, reading goes on at byte 1 unless SetPointer moves the
  // pointer first.
  channel.Pointer = 1;
  channel.LastByte = 255;
  channel.Announce = true;
  Status.Set(dos::Ok);
}

void DosChannels::OpenRelative(Channel& channel, const std::string& name, int recordLength) {
  if (int error = Media.CheckReadable()) return Status.Set(error, 18, 0);
  DirectoryEntry entry;
  const int found = DiskDirectory(Media.Image).Find(name, entry);
  if (found != dos::Ok && found != dos::FileNotFound) return Status.Set(found);
  if (found == dos::Ok) {
    if (entry.Kind() != static_cast<int>(FileKind::Rel)) return Status.Set(dos::FileTypeMismatch);
    // A length given for an existing file must match it: asking for 80 on a file with records of
    // 100 gives RecordNotPresent.
    if (recordLength >= 0 && recordLength != entry.RecordLength) return Status.Set(dos::RecordNotPresent);
    if (int error = channel.Relative.Open(Media.Image, entry))
      return Status.Set(error, entry.Track, entry.Sector);
  } else {
    // Creating a file needs a length, so a name alone can only open one that exists.
    if (recordLength < 0) return Status.Set(dos::FileNotFound);
    if (int error = Media.CheckWritable()) return Status.Set(error, 18, 0);
    if (!ValidNewName(name)) return Status.Set(dos::SyntaxBadName);
    if (int error = channel.Relative.Create(Media.Image, name, recordLength)) return Status.Set(error);
  }
  channel.State = Mode::Relative;
  Status.Set(dos::Ok);
}

// The channels themselves are the record of which buffers are in use, so closing a channel is
// enough to free its buffer.
bool DosChannels::BufferTaken(int buffer) const {
  for (const auto& ch : Channels)
    if (ch.State == Mode::Buffer && ch.Buffer == buffer) return true;
  return false;
}

void DosChannels::Close(int channel) {
  if (!Valid(channel)) return;
  Channel& ch = Channels[channel];
  // The old mode is kept because the state is cleared before saving: the channel ends up closed
  // even when the save fails.
  const Mode mode = ch.State;
  ch.State = Mode::Closed;
  ch.Buffer = -1;
  // A relative file that was only read skips this and leaves the status alone. Each step runs only
  // if the one before succeeded, so the first error is the one reported.
  if (mode == Mode::Relative && ch.Relative.Modified()) {
    int error = Media.CheckWritable();
    if (!error) error = ch.Relative.Save(Media.Image);
    if (!error) error = Media.Commit();
    if (error) Status.Set(error);
  }
  // Must come after Save, which needs the changes held in this object.
  ch.Relative = RelativeFile{};
  if (mode == Mode::Write) {
    // Data that outgrew the limit is not saved at all, not even cut short; the close reports
    // DiskFull instead.
    int error =
        ch.Overflow ? dos::DiskFull : SaveDiskFile(Media.Image, ch.Name, ch.Kind, ch.Data, ch.Replace);
    if (!error && Media.ReadOnly()) error = dos::WriteProtectOn;
    if (!error) error = Media.Commit();
    Status.Set(error);
  }
  ch.Data.clear();
  ch.Data.shrink_to_fit();
  ch.Position = 0;
}

void DosChannels::CloseAll() {
  for (int i = 0; i < DataChannels; ++i) Close(i);
}

void DosChannels::Drop() {
  for (auto& ch : Channels) ch = Channel{};
  Memory.Clear();
}

bool DosChannels::Read(int channel, uint8_t& byte, bool& last) {
  if (!Valid(channel)) return false;
  Channel& ch = Channels[channel];
  // The number goes out as a complete one-byte answer, with `last` set, and does not move the
  // buffer pointer.
  if (ch.State == Mode::Buffer && ch.Announce) {
    ch.Announce = false;
    byte = static_cast<uint8_t>(ch.Buffer);
    last = true;
    return true;
  }
  if (ch.State == Mode::Buffer) {
    byte = Memory.Buffer(ch.Buffer)[ch.Pointer];
    // Compared before the pointer advances. With the default LastByte of 255, byte 255 is marked
    // last and the pointer wraps to 0, so a buffer channel never runs out of bytes.
    last = ch.Pointer == ch.LastByte;
    ch.Pointer = (ch.Pointer + 1) & 0xFF;
    return true;
  }
  if (ch.State == Mode::Relative) {
    if (ch.Relative.Read(byte, last)) return true;
    Status.Set(dos::RecordNotPresent);
    return false;
  }
  if (ch.State != Mode::Read || ch.Position >= ch.Data.size()) return false;
  byte = ch.Data[ch.Position++];
  // In a three-byte file the third read sets `last` and a fourth returns false. An empty file
  // returns false at once.
  last = ch.Position == ch.Data.size();
  return true;
}

void DosChannels::Write(int channel, uint8_t byte) {
  if (!Valid(channel)) return;
  Channel& ch = Channels[channel];
  if (ch.State == Mode::Buffer) {
    // Once data is written, the next read sends buffer contents and no longer the buffer's number.
    ch.Announce = false;
    Memory.Buffer(ch.Buffer)[ch.Pointer] = byte;
    ch.Pointer = (ch.Pointer + 1) & 0xFF;
    return;
  }
  if (ch.State == Mode::Relative) {
    if (int error = ch.Relative.Write(byte)) Status.Set(error);
    return;
  }
  if (ch.State != Mode::Write) {
    // A failed open (SAVE onto an existing name) keeps its own error.
    if (Status.Error == dos::Ok) Status.Set(dos::FileNotOpen);
    return;
  }
  if (ch.Data.size() >= MaxFileBytes) {
    // Further bytes are dropped without an error at this point; the flag makes Close report it.
    ch.Overflow = true;
    return;
  }
  ch.Data.push_back(byte);
}

void DosChannels::EndWrite(int channel) {
  if (!Valid(channel) || Channels[channel].State != Mode::Relative) return;
  if (int error = Channels[channel].Relative.EndWrite()) Status.Set(error);
}

int DosChannels::BufferOf(int channel) const {
  if (!Valid(channel) || Channels[channel].State != Mode::Buffer) return -1;
  return Channels[channel].Buffer;
}

void DosChannels::SetPointer(int channel, int pointer, int lastByte) {
  if (BufferOf(channel) < 0) return;
  Channels[channel].Pointer = pointer & 0xFF;
  Channels[channel].Announce = false;
  if (lastByte >= 0) Channels[channel].LastByte = lastByte & 0xFF;
}

int DosChannels::Pointer(int channel) const {
  return BufferOf(channel) < 0 ? 0 : Channels[channel].Pointer;
}

// Unlike most operations here, this returns its error and leaves setting the status to the caller.
int DosChannels::PositionRecord(int channel, int record, int offset) {
  if (!Valid(channel) || Channels[channel].State != Mode::Relative) return dos::NoChannel;
  return Channels[channel].Relative.Position(record, offset);
}

bool DosChannels::AnyOpen() const {
  for (const auto& ch : Channels)
    if (ch.State != Mode::Closed) return true;
  return false;
}

}  // namespace emulator
