#pragma once
// The four ROM files in the working directory, each of its exact size, or the built-in ones.
#include <cstdint>
#include <string>
#include <vector>

namespace c64emu {

struct RomFiles {
  std::vector<uint8_t> Basic, Kernal, Character, Drive;
};

// Reads "Basic ROM" (8192 bytes), "Kernal ROM" (8192), "Char ROM" (4096) and "1541 ROM"
// (16384) from `dir`; a file that is not there at all is taken from the ROMs built into the
// program, where it carries them. False with "Can't find 'Kernal ROM'." (naming the first file that is
// missing or of another size) in `error`.
bool ReadRomFiles(const std::string& dir, RomFiles& roms, std::string* error);

}  // namespace c64emu
