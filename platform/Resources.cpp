#include "platform/Resources.h"

#include <strings.h>

#include <string>

// Defined by the table that c64_add_resources generates; absent (null) in an executable
// that carries no resources.
extern "C" const platform::ResourceEntry c64_resource_table[] __attribute__((weak));
extern "C" const std::size_t c64_resource_count __attribute__((weak));

namespace platform {

std::optional<std::span<const uint8_t>> FindResource(std::string_view name) {
  if (c64_resource_table == nullptr || &c64_resource_count == nullptr) return std::nullopt;
  const std::string key(name);
  for (std::size_t i = 0; i < c64_resource_count; ++i) {
    const ResourceEntry& entry = c64_resource_table[i];
    if (strcasecmp(entry.Name, key.c_str()) == 0)
      return std::span<const uint8_t>(entry.Begin, static_cast<std::size_t>(entry.End - entry.Begin));
  }
  return std::nullopt;
}

}  // namespace platform
