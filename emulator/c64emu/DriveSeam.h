#pragma once
// Drive 8 as this program drives it: attach a disk image, step to the next disk, reset, and
// read the LED. The drive emulation itself (DOS-level, trapping the KERNAL's serial routines)
// lives in the emulator core; until it is wired in here, the seam reads the image (refusing a
// file that is not one), keeps it, steps to the next disk, writes a changed image back, and
// the LED stays dark.
#include <functional>
#include <string>

#include "emulator/D64Image.h"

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
  explicit DriveSeam(emulator::C64Board& board) : board_(board) {}

  // Attaches the image (empty: no disk), after writing back the one it replaces. False with a
  // message, and the drive as it was, when the file is missing or not a D64 image.
  bool Attach(const std::string& path, std::string* error);
  void NextDisk();
  void Reset();
  bool LedLit() const;
  // Writes what the C64 saved back to the image.
  void Flush();
  const std::string& ImagePath() const { return path_; }

 private:
  emulator::C64Board& board_;
  std::string path_;
  emulator::D64Image image_;
};

}  // namespace c64emu
