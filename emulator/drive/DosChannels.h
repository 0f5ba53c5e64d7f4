#pragma once
// The DOS's data channels 0-14: a file opened by name ("NAME", "@0:NAME,S,W", "$0:A*", "*")
// is read from or written to byte by byte. Secondary address 0 always reads (LOAD) and 1
// always writes a PRG (SAVE). A file being read is read whole when it is opened; a file being
// written is kept until it is closed and then saved in one go, so a failed write never leaves
// half a file on the disk. A relative file ("NAME,L,"+length, or an existing REL by name) is
// read and written by records (see RelativeFile). "#" and "#n" open a buffer channel: one of
// the drive's five buffers, read and written at its buffer pointer, for the block commands;
// a read straight after the open sends the buffer's number.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "emulator/drive/DiskDirectory.h"
#include "emulator/drive/DriveMedia.h"
#include "emulator/drive/DriveMemory.h"
#include "emulator/drive/RelativeFile.h"

namespace emulator {

// The error the command channel reports next, with its track and sector numbers.
struct DosStatus {
  int Error = 0;
  int Track = 0;
  int Sector = 0;
  void Set(int error, int track = 0, int sector = 0) {
    Error = error;
    Track = track;
    Sector = sector;
  }
};

class DosChannels {
 public:
  static constexpr int DataChannels = 15;

  DosChannels(DriveMedia& media, DosStatus& status) : Media(media), Status(status) {}

  // Opens `name` on `channel`, closing what was open there first; sets the status.
  void Open(int channel, const std::string& name);
  // Closes a channel; a file being written is saved now.
  void Close(int channel);
  // Closes every channel (files being written are saved).
  void CloseAll();
  // Forgets every channel without saving (the drive's reset).
  void Drop();

  // The next byte of a channel open for reading; false when there is none (the drive does
  // not answer), `last` true for the final byte.
  bool Read(int channel, uint8_t& byte, bool& last);
  void Write(int channel, uint8_t byte);
  // The end of a write to a channel (UNLISTEN after its data): ends a relative file's record.
  void EndWrite(int channel);

  bool AnyOpen() const;

  // Buffer channels, for the block commands: the buffer a channel holds, or -1 when it is
  // not a buffer channel; its buffer pointer, and the position whose byte is sent as the last
  // (-1 keeps it).
  int BufferOf(int channel) const;
  void SetPointer(int channel, int pointer, int lastByte = -1);
  int Pointer(int channel) const;
  // Relative files: the P command. NoChannel when `channel` holds no relative file.
  int PositionRecord(int channel, int record, int offset);

  DriveMemory Memory;

 private:
  enum class Mode { Closed, Read, Write, Buffer, Relative };
  struct Channel {
    Mode State = Mode::Closed;
    int Buffer = -1;
    int Pointer = 0;
    int LastByte = 255;
    bool Announce = false;  // the first read after "#" sends the buffer's number
    RelativeFile Relative;
    std::vector<uint8_t> Data;
    size_t Position = 0;
    std::string Name;
    FileKind Kind = FileKind::Prg;
    bool Replace = false;
    bool Overflow = false;
  };

  void OpenRead(Channel& channel, const std::string& pattern, int wantedKind);
  void OpenWrite(Channel& channel, const std::string& name, FileKind kind, bool replace, bool append);
  void OpenBuffer(Channel& channel, const std::string& number);
  void OpenRelative(Channel& channel, const std::string& name, int recordLength);
  bool BufferTaken(int buffer) const;
  bool Valid(int channel) const { return channel >= 0 && channel < DataChannels; }

  DriveMedia& Media;
  DosStatus& Status;
  std::array<Channel, DataChannels> Channels;
};

}  // namespace emulator
