#pragma once
// What the board offers a device that does the work of KERNAL routines in place of their ROM
// code (drive 8 on the serial bus): the board asks it before every CPU step whose PC lies in
// its range, and resets it with the machine. The device may read and change the board (CPU
// registers, RAM, the cycle count); the board knows nothing of what stands behind it.
#include <cstdint>

namespace emulator {

class C64Board;

class KernalTrap {
 public:
  KernalTrap(uint16_t firstEntry, uint16_t lastEntry) : FirstEntry(firstEntry), LastEntry(lastEntry) {}
  virtual ~KernalTrap() = default;

  // True when it has used the step (the CPU waited or returned from a routine).
  virtual bool Serve(C64Board& board) = 0;
  // The C64's reset line.
  virtual void Reset() = 0;

  bool Covers(uint16_t pc) const { return pc >= FirstEntry && pc <= LastEntry; }

  const uint16_t FirstEntry, LastEntry;
};

}  // namespace emulator
