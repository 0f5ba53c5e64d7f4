#pragma once
// Resources linked into the executable (see cmake/Resources.cmake and resources/resources.txt).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace platform {

struct ResourceEntry {
  const char* Name;
  const unsigned char* Begin;
  const unsigned char* End;
};

// The bytes of the named resource (names compare without regard to case), or nothing.
std::optional<std::span<const uint8_t>> FindResource(std::string_view name);

}  // namespace platform
