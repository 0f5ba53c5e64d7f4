// Fuzz target of the settings reader: any bytes give settings and a bounded list of short
// problem lines, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "emulator/c64emu/Prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> problems;
  c64emu::Prefs prefs =
      c64emu::ParsePrefs(std::string_view(reinterpret_cast<const char*>(data), size), &problems);
  // However many bad lines, the warnings stay bounded, and so does every quoted value.
  if (problems.size() > c64emu::MaxListedProblems + 1) __builtin_trap();
  for (const std::string& problem : problems)
    if (problem.size() > 200) __builtin_trap();
  return prefs.SkipFrames == 1 ? 0 : 0;
}
