/*
 * Looks up a linked-in ROM resource by the ROM's file name and copies it out, for callers that
 * know which size they need.
 */
#include "emulator/c64emu/BuiltInRoms.h"

#include "platform/Resources.h"

namespace c64emu {

bool BuiltInRom(std::string_view fileName, size_t size, std::vector<uint8_t>& bytes) {
  const struct {
    std::string_view File, Resource;
  } names[] = {
      {"Basic ROM", "basic"}, {"Kernal ROM", "kernal"}, {"Char ROM", "char"}, {"1541 ROM", "driverom"}};
  for (const auto& name : names) {
    if (name.File != fileName) continue;
    auto resource = platform::FindResource(name.Resource);
    // bytes is written only after this check, so it stays untouched on a failure.
    if (!resource || resource->size() != size) return false;
    bytes.assign(resource->begin(), resource->end());
    return true;
  }
  return false;
}

}  // namespace c64emu
