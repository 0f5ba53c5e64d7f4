#pragma once
// The drive's 2 KiB of RAM as M-R and M-W see it. No drive CPU runs, so only the five
// 256-byte buffers at $0300-$07FF hold anything the DOS uses: the buffer channels ("#") keep
// their blocks there, so a block read with U1 can be read back with M-R and changed with M-W.
// $0000-$02FF keeps what M-W puts there. The ROM answers at $C000-$FFFF; everything else
// (the VIAs, unmapped space) reads as 0 and ignores writes.
#include <array>
#include <cstdint>

namespace emulator {

class DriveRom;

struct DriveMemory {
  static constexpr int RamSize = 0x0800;
  static constexpr int Buffers = 5;
  static constexpr uint16_t FirstBuffer = 0x0300;

  uint8_t Read(uint16_t address, const DriveRom& rom) const;
  void Write(uint16_t address, uint8_t value) {
    if (address < RamSize) Ram[address] = value;
  }
  uint8_t* Buffer(int number) { return Ram.data() + FirstBuffer + number * 256; }
  void Clear() { Ram.fill(0); }

  std::array<uint8_t, RamSize> Ram{};
};

}  // namespace emulator
