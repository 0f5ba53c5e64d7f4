#pragma once
// The libraries that a loaded image may import from: ours, not the system's. Library names
// compare without regard to case ("kernel32.dll", "KERNEL32"), function names exactly.
#include <cstdint>
#include <span>
#include <string_view>

namespace builtin {

struct TBuiltinFunction {
  const char* Name;
  uint16_t Ordinal;
  void* (*Address)();  // a function, so the tables need no run-time initialisation
};

struct TBuiltinLibrary {
  const char* Name;
  std::span<const TBuiltinFunction> Functions;
};

using HMODULE = const TBuiltinLibrary*;

// The library's handle, or null when there is no such library. A name without an
// extension means ".dll".
HMODULE LoadLibraryA(std::string_view name);
void* GetProcAddress(HMODULE library, std::string_view name);
void* GetProcAddress(HMODULE library, uint16_t ordinal);
// Built-in libraries stay for the life of the process; nothing to give back.
void FreeLibrary(HMODULE library);

}  // namespace builtin
