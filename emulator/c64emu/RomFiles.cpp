#include "emulator/c64emu/RomFiles.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "emulator/c64emu/BuiltInRoms.h"

namespace c64emu {
namespace {

bool ReadExactly(const std::string& path, size_t size, std::vector<uint8_t>& bytes) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || size_t(info.st_size) != size) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return bytes.size() == size;
}

}  // namespace

bool ReadRomFiles(const std::string& dir, RomFiles& roms, std::string& error) {
  const struct {
    const char* Name;
    size_t Size;
    std::vector<uint8_t>* Bytes;
  } files[] = {{"Basic ROM", 8192, &roms.Basic},
               {"Kernal ROM", 8192, &roms.Kernal},
               {"Char ROM", 4096, &roms.Character},
               {"1541 ROM", 16384, &roms.Drive}};
  for (const auto& file : files) {
    if (!ReadExactly(dir + file.Name, file.Size, *file.Bytes)) {
      // No file at all: the program's own ROM, where it carries one.
      if (!std::filesystem::exists(dir + file.Name) && BuiltInRom(file.Name, file.Size, *file.Bytes))
        continue;
      error = std::string("Can't find '") + file.Name + "'.";
      return false;
    }
  }
  return true;
}

}  // namespace c64emu
