#include "emulator/c64emu/RomFiles.h"

#include <filesystem>

#include "emulator/c64emu/RomChecks.h"
#include "platform/ReadFile.h"

#include "emulator/c64emu/BuiltInRoms.h"

namespace c64emu {
namespace {

// Read without blocking and bounded by the size it must have: a directory, a FIFO or a link
// to a device is refused with its reason.
bool ReadExactly(const std::string& path, size_t size, std::vector<uint8_t>& bytes, std::string* why) {
  if (!platform::ReadWholeFile(path, bytes, why, size)) return false;
  if (bytes.size() == size) return true;
  if (why) *why = "is " + std::to_string(bytes.size()) + " bytes, not " + std::to_string(size);
  return false;
}

}  // namespace

bool ReadRomFiles(const std::string& dir, RomFiles& roms, std::string* error) {
  const struct {
    const char* Name;
    size_t Size;
    std::vector<uint8_t>* Bytes;
  } files[] = {{"Basic ROM", 8192, &roms.Basic},
               {"Kernal ROM", 8192, &roms.Kernal},
               {"Char ROM", 4096, &roms.Character},
               {"1541 ROM", 16384, &roms.Drive}};
  for (const auto& file : files) {
    std::string why;
    if (!ReadExactly(dir + file.Name, file.Size, *file.Bytes, &why)) {
      // No file at all: the program's own ROM, where it carries one.
      std::error_code ec;
      if (!std::filesystem::exists(dir + file.Name, ec) && BuiltInRom(file.Name, file.Size, *file.Bytes))
        continue;
      if (error)
        *error = std::string("Can't find '") + file.Name + "'." + (why.empty() ? "" : " (It " + why + ".)");
      return false;
    }
  }
  for (const auto& [name, problem] : {std::pair{"Kernal ROM", KernalRomProblem(roms.Kernal)},
                                      std::pair{"Basic ROM", BasicRomProblem(roms.Basic)}}) {
    if (!problem.empty()) {
      if (error) *error = std::string("'") + name + "' is " + problem + ".";
      return false;
    }
  }
  return true;
}

}  // namespace c64emu
