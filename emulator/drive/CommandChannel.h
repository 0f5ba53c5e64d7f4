#pragma once
// Channel 15: commands in, status out. A command ends at UNLISTEN (a trailing CR is ignored);
// the status reads as "NN,TEXT,TT,SS" and a CR, the texts taken from the drive ROM, and
// turns back to "00, OK,00,00" once read. Commands: S: scratch, R: rename, C: copy (several
// sources are joined), N: format (also onto a disk whose file does not exist yet),
// I initialise, V validate, UJ/UI reset, P (record position of a relative file), and the
// direct-access commands of BlockCommands (U1, U2, B-x, M-x), whose M-R bytes read here.
#include <cstdint>
#include <string>

#include "emulator/drive/BlockCommands.h"
#include "emulator/drive/DosChannels.h"
#include "emulator/drive/DriveMedia.h"
#include "emulator/drive/DriveRom.h"

namespace emulator {

class CommandChannel {
 public:
  CommandChannel(DriveMedia& media, DosChannels& channels, DosStatus& status, const DriveRom& rom)
      : Media(media), Channels(channels), Status(status), Rom(rom), Block(media, channels, status, rom) {}

  void Execute(const std::string& command);
  // The next status byte; `last` for the CR that ends the message.
  uint8_t Read(bool& last);
  // The status line as it reads now, without the CR (for tests and tools).
  std::string Message() const;
  // Power-on and reset: status 73 with the DOS name.
  void Reset();

 private:
  void Scratch(const std::string& argument);
  void Rename(const std::string& argument);
  void Format(const std::string& argument);
  void Validate();
  void Copy(const std::string& argument);
  void PositionRecord(std::string command);

  DriveMedia& Media;
  DosChannels& Channels;
  DosStatus& Status;
  const DriveRom& Rom;
  BlockCommands Block;
  std::string Pending;  // the message being read
  size_t Position = 0;
};

}  // namespace emulator
