#pragma once
// 64 KiB of plain RAM as a CPU bus: no I/O, no banking, interrupt lines never asserted. The
// raw 6502 mode runs programs on it.
#include <array>
#include <cstdint>

namespace emulator {

struct FlatMemoryBus {
  std::array<uint8_t, 0x10000> Ram{};

  uint8_t Read(uint16_t address) { return Ram[address]; }
  void Write(uint16_t address, uint8_t value) { Ram[address] = value; }
  bool IrqLine() const { return false; }
  bool NmiLine() const { return false; }
};

}  // namespace emulator
