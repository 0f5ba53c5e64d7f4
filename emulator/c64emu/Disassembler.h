#pragma once
// One 6510 instruction as text, the undocumented opcodes by their usual names (SLO, LAX, DCP,
// ISC, SAX, ANC, ALR, ARR, SBX, JAM, ...), for the monitor.
#include <cstdint>
#include <functional>
#include <string>

namespace c64emu {

// The instruction at `address` ("LDA $D020,X"), reading its bytes through `peek`; `length` gets
// its length in bytes (1 to 3).
std::string Disassemble(uint16_t address, const std::function<uint8_t(uint16_t)>& peek, int& length);

}  // namespace c64emu
