#include "loader/BuiltinLibraries.h"

#include <strings.h>

#include <string>

#include "loader/Kernel32.h"

namespace builtin {
namespace {

template <auto Function>
void* Address() {
  return reinterpret_cast<void*>(Function);
}

// Ordinals are this library's own; images that import by ordinal are linked against them.
// constinit: images are loaded before main, so these must not wait for dynamic initialisation.
constinit const TBuiltinFunction Kernel32Functions[] = {
    {"CloseHandle", 1, Address<&kernel32::CloseHandle>},
    {"CreateFileMappingA", 2, Address<&kernel32::CreateFileMappingA>},
    {"GetLastError", 3, Address<&kernel32::GetLastError>},
    {"MapViewOfFile", 4, Address<&kernel32::MapViewOfFile>},
    {"SetLastError", 5, Address<&kernel32::SetLastError>},
    {"UnmapViewOfFile", 6, Address<&kernel32::UnmapViewOfFile>},
};

constinit const TBuiltinLibrary Libraries[] = {
    {"KERNEL32.dll", Kernel32Functions},
};

}  // namespace

HMODULE LoadLibraryA(std::string_view name) {
  std::string wanted(name);
  if (wanted.find('.') == std::string::npos) wanted += ".dll";
  for (const TBuiltinLibrary& library : Libraries)
    if (strcasecmp(library.Name, wanted.c_str()) == 0) return &library;
  return nullptr;
}

void* GetProcAddress(HMODULE library, std::string_view name) {
  if (library == nullptr) return nullptr;
  for (const TBuiltinFunction& function : library->Functions)
    if (name == function.Name) return function.Address();
  return nullptr;
}

void* GetProcAddress(HMODULE library, uint16_t ordinal) {
  if (library == nullptr) return nullptr;
  for (const TBuiltinFunction& function : library->Functions)
    if (ordinal == function.Ordinal) return function.Address();
  return nullptr;
}

void FreeLibrary(HMODULE) {}

}  // namespace builtin
