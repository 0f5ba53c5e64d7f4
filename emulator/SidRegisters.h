#pragma once
// The SID as a silent register file. The emulator plays no sound, but programs read
// the paddles and voice 3's oscillator (a common source of random numbers), so those
// read-only registers give plausible values.
#include <cstdint>

namespace emulator {

class SidRegisters {
 public:
  void Reset();
  // Now is the board's cycle count; voice 3 is advanced lazily to it.
  uint8_t Read(uint16_t address, uint64_t now);
  void Write(uint16_t address, uint8_t value, uint64_t now);

 private:
  void AdvanceVoice3(uint64_t now);
  uint8_t Voice3Output() const;

  uint8_t Registers[32] = {};
  uint32_t Accumulator = 0;   // 24-bit phase of voice 3
  uint32_t Noise = 0x7FFFF8;  // 23-bit noise shift register of voice 3
  uint64_t LastCycle = 0;
};

}  // namespace emulator
