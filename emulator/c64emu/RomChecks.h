#pragma once
// What a ROM file must hold besides its size, where the machine itself relies on it: a KERNAL's
// reset, IRQ and NMI vectors ($FFFA-$FFFF) point into the KERNAL ROM, and the BASIC cold and
// warm start vectors ($A000, $A002), through which the KERNAL starts BASIC, point into ROM.
// An all-zero or random file fails here instead of jamming the machine without a word.
#include <cstdint>
#include <string>
#include <vector>

namespace c64emu {

// Empty when the 8192 bytes can be a KERNAL ROM; else why not ("not a KERNAL ROM: ...").
std::string KernalRomProblem(const std::vector<uint8_t>& rom);

// Empty when the 8192 bytes can be a BASIC ROM; else why not ("not a BASIC ROM: ...").
std::string BasicRomProblem(const std::vector<uint8_t>& rom);

}  // namespace c64emu
