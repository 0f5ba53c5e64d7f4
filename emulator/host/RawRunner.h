#pragma once
// The raw 6502 mode: a binary loaded at an address into flat 64 KiB RAM, started at an
// address, run until an instruction jumps or branches to itself (a trap), the CPU jams, or a
// cycle limit is reached.
#include <cstdint>
#include <span>
#include <string>

namespace emulator {

enum class RawOutcome {
  Trapped,     // PC stayed on one instruction: `Pc` is that instruction's address
  Jammed,      // a JAM opcode halted the CPU at `Pc`
  CycleLimit,  // the limit ran out first; `Pc` is where it stopped
  BadInput,    // nothing ran: see `Error`
};

struct RawResult {
  RawOutcome Outcome = RawOutcome::BadInput;
  uint16_t Pc = 0;
  uint64_t Cycles = 0;
  std::string Error;
};

struct RawRunOptions {
  uint16_t LoadAddress = 0;
  uint16_t StartAddress = 0;
  uint64_t CycleLimit = 100'000'000;
};

// Runs `binary`. The whole image must fit between the load address and $FFFF. The CPU starts
// with A = X = Y = 0, S = $FD and P = $24 (I set); all RAM outside the image is zero.
RawResult RunRaw(std::span<const uint8_t> binary, const RawRunOptions& options);

// The same with the image read from a file; an unreadable or too large file is BadInput.
RawResult RunRawFile(const std::string& path, const RawRunOptions& options);

const char* RawOutcomeName(RawOutcome outcome);

}  // namespace emulator
