/*
 * Converts between host text and PETSCII byte by byte; what FromPetscii returns is for display,
 * since ToPetscii does not parse the {$xx} escapes back.
 */
#include "tools/d64/Petscii.h"

#include <cstdint>
#include <cstdio>

namespace d64 {

std::optional<std::string> ToPetscii(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Bytes from $80 up fail here whether char is signed (negative, so below $20) or unsigned
    // (above $7E).
    if (c < 0x20 || c > 0x7E) return std::nullopt;
    out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return out;
}

std::string FromPetscii(std::string_view petscii) {
  std::string out;
  for (char c : petscii) {
    const auto b = static_cast<uint8_t>(c);
    if (b >= 0x20 && b <= 0x5D && b != 0x5C) {
      out += c;
    } else if (b >= 0xC1 && b <= 0xDA) {
      out += static_cast<char>(b - 0xC1 + 'a');  // shifted letters: lower case in the text set
    } else if (b == 0xA0) {
      out += ' ';
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "{$%02X}", b);
      out += code;
    }
  }
  return out;
}

}  // namespace d64
