#pragma once
// The machine-code monitor: commands typed on the terminal while the C64 stands still.
//   r                   registers           r A 12, r PC C000 (PC A X Y SP P): set one
//   m [from [to]]       memory as hex and text (the CPU's view; I/O as the chips read back)
//   > addr bytes...     change memory
//   d [from [to]]       disassembly, undocumented opcodes by name
//   b [addr]            set a breakpoint, or list them   bd addr: delete it
//   s [count]           single step (one instruction)
//   g [addr]            go on (from addr)   x: the same
//   h, ?                this list
// Numbers are hexadecimal, with or without '$'.
#include <cstdint>
#include <set>
#include <string>

#include "emulator/chips/C64Board.h"

namespace c64emu {

class Monitor {
 public:
  // The answer to one command line; `go` is set when the C64 is to run again.
  std::string Command(const std::string& line, emulator::C64Board& board, bool& go);
  // The registers and the next instruction, one line each.
  std::string Where(emulator::C64Board& board);
  bool IsBreakpoint(uint16_t address) const { return Breakpoints.count(address) != 0; }
  bool HasBreakpoints() const { return !Breakpoints.empty(); }

  // Runs one instruction as the board runs it (the drive's trap included).
  static void Step(emulator::C64Board& board);
  // A byte as the CPU would read it, without what a read does to the chips.
  static uint8_t Peek(emulator::C64Board& board, uint16_t address);

 private:
  std::set<uint16_t> Breakpoints;
  uint16_t NextMemory = 0, NextCode = 0;
  bool Started = false;
};

}  // namespace c64emu
