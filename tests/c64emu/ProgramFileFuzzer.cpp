// Fuzz target of the program-file reader: any bytes give a program that fits in memory or a
// message, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "emulator/c64emu/Autostart.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  c64emu::ProgramFile program;
  std::string error;
  if (!c64emu::ParseProgramFile(std::vector<uint8_t>(data, data + size), program, &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (size_t(program.Start) + program.Bytes.size() > 0x10000) std::abort();
  return 0;
}
