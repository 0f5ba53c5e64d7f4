#pragma once
// How long the drive's bus routines last, in C64 cycles: a 1541 on the standard serial bus
// moves about 400 bytes a second (a 30-block program loads in about 20 s). Bytes follow the
// drive's rate rather than a fixed time per call, so the C64's own work between two bytes
// does not slow a transfer down. Each byte under ATN (TALK, LISTEN, SECOND, ...) takes about
// a millisecond, and opening a file a little more while the drive reads the directory.
// FastLoad drops all this: every routine then takes a few cycles.
#include <cstdint>

namespace emulator {

class DrivePacing {
 public:
  static constexpr uint32_t CyclesPerSecond = 985248;
  static constexpr uint32_t BytesPerSecond = 400;
  static constexpr uint32_t CyclesPerByte = CyclesPerSecond / BytesPerSecond;
  static constexpr uint32_t AtnByteCycles = CyclesPerSecond / 1000;
  static constexpr uint32_t MinimumByteCycles = CyclesPerSecond / 1000;
  static constexpr uint32_t OpenCycles = CyclesPerSecond / 10;
  static constexpr uint32_t FastCycles = 12;  // about a JSR's worth

  // When a data byte that starts at `now` is through.
  uint64_t DataByte(uint64_t now, bool fast) {
    if (fast) return now + FastCycles;
    const uint64_t byRate = LastByteDone + CyclesPerByte;
    LastByteDone = byRate > now + MinimumByteCycles ? byRate : now + MinimumByteCycles;
    return LastByteDone;
  }
  // When a byte under ATN (plus `extra` cycles of drive work) that starts at `now` is through.
  uint64_t AtnByte(uint64_t now, bool fast, uint32_t extra = 0) const {
    return now + (fast ? FastCycles : AtnByteCycles + extra);
  }
  void Reset() { LastByteDone = 0; }

 private:
  uint64_t LastByteDone = 0;
};

}  // namespace emulator
