#pragma once
// BASIC program text to the C64's stored form: lines linked from $0801, keywords as their
// standard one-byte tokens ($80 END .. $CB GO), text in PETSCII. Control codes inside quotes
// are written in braces: {clr} {home} {rvs on} {rvs off} {wht} {red} {cyn} {pur} {grn} {blu}
// {yel} {orng} {brn} {lred} {gry1} {gry2} {lgrn} {lblu} {gry3} {blk} {down} {up} {left}
// {right}, or {$XX} for any byte.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace basictok {

// One line's bytes after the line number: tokens and PETSCII, no terminator.
bool CrunchLine(std::string_view text, std::vector<uint8_t>& out, std::string& error);

// A whole program as a PRG file (load address first); lines must ascend.
bool TokenizeProgram(std::string_view text, uint16_t start, std::vector<uint8_t>& prg, std::string& error);

}  // namespace basictok
