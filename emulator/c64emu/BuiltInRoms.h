#pragma once
// The project's own ROMs, linked into the program so that it runs in a folder that has none.
#include <cstdint>
#include <string_view>
#include <vector>

namespace c64emu {

// The built-in image for a ROM file name ("Basic ROM", "Kernal ROM", "Char ROM", "1541 ROM")
// when the program carries one of exactly `size` bytes; false otherwise.
bool BuiltInRom(std::string_view fileName, size_t size, std::vector<uint8_t>& bytes);

}  // namespace c64emu
