#pragma once
// Drive 8 as this program drives it: the emulator core's DOS-level 1541, served by the trap at
// the KERNAL's serial routines, with the image checked before it goes in (a file that is not
// a D64 image is refused and the disk in the drive stays), the next-disk step, reset and LED.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "emulator/drive/Drive1541.h"
#include "emulator/drive/SerialBusTrap.h"
#include "emulator/drive/hardware/TrueDrive.h"

namespace emulator {
class C64Board;
}

namespace c64emu {

// The disk after `path` for the "next disk" command: the letter before ".D64" is stepped
// (ALEA.D64 to ALEB.D64); when that file does not exist (or the letter was Z), it returns to
// "A"; a name without a letter before ".D64" stays as it is.
std::string NextDiskName(const std::string& path, const std::function<bool(const std::string&)>& exists);

class DriveSeam {
 public:
  explicit DriveSeam(emulator::C64Board& board);
  ~DriveSeam();

  // Drive 8 as hardware with its own processor (--drive true) in place of the DOS-level drive;
  // before LoadRom.
  void UseTrueDrive();

  // The drive's ROM; without a usable one the drive stays off the bus (false, with why).
  bool LoadRom(const std::vector<uint8_t>& rom, std::string* error);

  // Attaches the image (empty: no disk), after writing back the one it replaces. False with a
  // message, and the drive as it was, when the file is missing or not a D64 image.
  bool Attach(const std::string& path, std::string* error);
  void NextDisk();
  void Reset();
  bool LedLit() const;
  // The DOS-level drive writes a file back when the C64 closes it; the true drive writes a
  // changed disk back here (false with why).
  bool Flush(std::string* error);
  const std::string& ImagePath() const { return Path; }

 private:
  emulator::C64Board& Board;
  std::string Path;
  std::unique_ptr<emulator::Drive1541> FDrive;
  emulator::SerialBusTrap Trap;
  std::unique_ptr<emulator::TrueDrive> True;
};

}  // namespace c64emu
