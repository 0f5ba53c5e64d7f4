#pragma once
// A bus for CPU tests: 64 KiB RAM, a log of every access, and IRQ/NMI lines asserted over
// chosen cycle ranges. `Cycle` counts the accesses made so far, so a line asserted "from
// cycle n" is first seen by the sample the CPU takes just before its access number n.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "emulator/chips/Cpu6510.h"

namespace cputest {

struct Access {
  bool IsWrite;
  uint16_t Address;
  uint8_t Value;
  bool operator==(const Access&) const = default;
};

struct LineWindow {
  uint64_t From = UINT64_MAX;
  uint64_t Until = UINT64_MAX;  // first cycle no longer asserted
  bool At(uint64_t cycle) const { return cycle >= From && cycle < Until; }
};

struct CpuTestBus {
  std::array<uint8_t, 0x10000> Ram{};
  uint64_t Cycle = 0;
  bool Logging = true;
  std::vector<Access> Log;
  LineWindow Irq;
  std::vector<LineWindow> Nmi;

  uint8_t Read(uint16_t address) {
    ++Cycle;
    if (Logging) Log.push_back({false, address, Ram[address]});
    return Ram[address];
  }
  void Write(uint16_t address, uint8_t value) {
    ++Cycle;
    if (Logging) Log.push_back({true, address, value});
    Ram[address] = value;
  }
  bool IrqLine() const { return Irq.At(Cycle); }
  bool NmiLine() const {
    for (const LineWindow& window : Nmi)
      if (window.At(Cycle)) return true;
    return false;
  }

  void Load(uint16_t address, std::initializer_list<uint8_t> bytes) {
    for (uint8_t byte : bytes) Ram[address++] = byte;
  }
  void SetWord(uint16_t address, uint16_t value) {
    Ram[address] = static_cast<uint8_t>(value);
    Ram[static_cast<uint16_t>(address + 1)] = static_cast<uint8_t>(value >> 8);
  }
};

using TestCpu = emulator::Cpu6510<CpuTestBus>;

// Flag bits for readable expectations.
constexpr uint8_t C = 0x01, Z = 0x02, I = 0x04, D = 0x08, B = 0x10, U = 0x20, V = 0x40, N = 0x80;

}  // namespace cputest
