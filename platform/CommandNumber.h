#pragma once
// A whole number as the tools take it on their command lines: decimal, or hexadecimal after
// "$" (the C64's way) or "0x". Nothing else counts: no sign, no spaces, nothing after the digits.
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// The number, or nullopt when `text` is not one or it does not fit 64 bits.
inline std::optional<uint64_t> ParseCommandNumber(std::string_view text) {
  int base = 10;
  if (text.starts_with('$')) {
    text.remove_prefix(1);
    base = 16;
  } else if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
    base = 16;
  }
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace platform
