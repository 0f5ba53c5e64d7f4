#pragma once
// Drive 8: a 1541 at the level of its DOS, as a device on the serial bus. The bus calls here
// are what the KERNAL's serial routines do on the wire (LISTEN, SECOND, CIOUT, UNLISTEN,
// TALK, TKSA, ACPTR, UNTALK); SerialBusTrap makes the C64 reach them. The drive holds its
// ROM (texts), the disk, the data channels and the command channel.
//
// For the emulator program:
//   LoadRom(bytes)        the 16 KiB drive ROM; a missing or foreign one is refused
//   Insert(path) / InsertNext()   attach a D64 file / the next disk by name
//   Reset()               the drive's reset (the C64's reset line does it too)
//   LedLit()              0/1 for the shared block's LED word
//   FastLoad              no transfer pacing (tests and the harness)
//   PoweredOn             a drive switched off is not on the bus at all
#include <cstdint>
#include <span>
#include <string>

#include "emulator/drive/CommandChannel.h"
#include "emulator/drive/DosChannels.h"
#include "emulator/drive/DriveMedia.h"
#include "emulator/drive/DriveRom.h"

namespace emulator {

class Drive1541 {
 public:
  static constexpr int DeviceNumber = 8;
  static constexpr int CommandChannelNumber = 15;

  Drive1541();

  bool LoadRom(std::span<const uint8_t> bytes, std::string* error) { return Rom.Load(bytes, error); }
  bool Insert(const std::string& path, std::string* error) { return Media.Insert(path, error); }
  std::string InsertNext(std::string* error) { return Media.InsertNext(error); }
  void Eject() { Media.Eject(); }
  void Reset();

  // The serial bus, as the C64 drives it.
  void Listen();
  void Talk();
  void Second(uint8_t command);  // after LISTEN: $60|channel data, $E0|channel close, $F0|channel open
  void Tksa(uint8_t command);    // after TALK: $60|channel
  void Ciout(uint8_t byte);
  // True when the drive had work to do: a file opened or a command run.
  bool Unlisten();
  void Untalk();
  // The next byte of the talking channel; false when the drive has nothing to send.
  bool Acptr(uint8_t& byte, bool& last);

  bool LedLit() const { return TransferRunning || Channels.AnyOpen(); }
  std::string StatusMessage() const { return Command.Message(); }

  DriveMedia Media;
  DriveRom Rom;
  bool FastLoad = false;
  bool PoweredOn = true;
  bool TransferRunning = false;  // kept by the bus trap while a bus routine lasts

 private:
  enum class Role { Idle, Listener, Talker };
  enum class Pending { None, Data, Open };

  DosStatus Status;
  DosChannels Channels{Media, Status};
  CommandChannel Command{Media, Channels, Status, Rom};
  Role BusRole = Role::Idle;
  Pending Listening = Pending::None;
  int Channel = 0;
  std::string Received;  // the name being opened, or the command being sent
};

}  // namespace emulator
