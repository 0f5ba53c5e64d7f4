#pragma once
// A 1541 with its own processor on a C64's serial bus, with the disk it holds: a D64 image
// turned into the bit stream the drive would have written, or a G64 image as it stands. The
// stream changes as the drive writes; the file is written back (D64: every sector decoded
// again, one that no longer decodes is reported and keeps its old contents) only when the
// disk leaves the drive or the program ends, through a temporary file and rename.
#include <cstdint>
#include <span>
#include <string>

#include "emulator/drive/D64Image.h"
#include "emulator/drive/hardware/DriveBoard.h"
#include "emulator/drive/hardware/GcrDisk.h"
#include "emulator/drive/hardware/SerialBusWires.h"

namespace emulator {

class C64Board;

class TrueDrive {
 public:
  explicit TrueDrive(C64Board& board, int deviceNumber = 8);
  ~TrueDrive();
  TrueDrive(const TrueDrive&) = delete;
  TrueDrive& operator=(const TrueDrive&) = delete;

  // The drive's ROM. Until one that a processor can run is in, the drive is off the bus.
  bool LoadRom(std::span<const uint8_t> bytes, std::string* error);
  bool OnBus() const { return Powered; }

  // Inserts a D64 or G64 image (a missing file is an unformatted disk), after the disk in
  // the drive went back to its file. False with why, and the old disk kept, on a bad image.
  bool Insert(const std::string& path, std::string* error);
  // Writes a changed disk back and takes it out; false with why when it could not be written
  // or sectors were lost.
  bool Eject(std::string* error);
  // Writes a changed disk back, leaving it in.
  bool Flush(std::string* error);
  const std::string& Path() const { return FilePath; }

  void Reset() { Drive.Reset(); }
  bool LedLit() const { return Powered && Drive.LedLit(); }

  DriveBoard Drive;
  GcrDisk Disk;

 private:
  C64Board& Board;
  SerialBusWires Wires;
  bool Powered = false;
  bool HasDisk = false;
  bool IsG64 = false;
  std::string FilePath;
  D64Image Image;  // the D64 the stream came from, to write back into
};

}  // namespace emulator
