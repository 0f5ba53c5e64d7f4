#pragma once
// Channel 15: commands in, status out. A command ends at UNLISTEN (a trailing CR is ignored);
// the status reads as "NN,TEXT,TT,SS" and a CR, the texts taken from the drive ROM, and
// turns back to "00, OK,00,00" once read. Commands: S: scratch, R: rename, N: format (also
// onto a disk whose file does not exist yet), I initialise, V validate, UJ/UI reset.
#include <cstdint>
#include <string>

#include "emulator/DosChannels.h"
#include "emulator/DriveMedia.h"
#include "emulator/DriveRom.h"

namespace emulator {

class CommandChannel {
 public:
  CommandChannel(DriveMedia& media, DosChannels& channels, DosStatus& status, const DriveRom& rom)
      : Media(media), Channels(channels), Status(status), Rom(rom) {}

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

  DriveMedia& Media;
  DosChannels& Channels;
  DosStatus& Status;
  const DriveRom& Rom;
  std::string Pending;  // the message being read
  size_t Position = 0;
};

}  // namespace emulator
