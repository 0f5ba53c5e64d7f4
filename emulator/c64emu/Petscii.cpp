#include "emulator/c64emu/Petscii.h"

#include <optional>

namespace c64emu {
namespace {

// The next code point of `text` from `at` (moved past it); a malformed byte is U+FFFD.
char32_t NextCodePoint(std::string_view text, size_t& at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(at);
  if (first < 0x80) {
    ++at;
    return first;
  }
  const int extra = (first & 0xE0) == 0xC0 ? 1 : (first & 0xF0) == 0xE0 ? 2 : (first & 0xF8) == 0xF0 ? 3 : 0;
  if (extra == 0 || at + size_t(extra) >= text.size()) {
    ++at;
    return 0xFFFD;
  }
  char32_t code = first & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    if ((byte(at + size_t(i)) & 0xC0) != 0x80) {
      ++at;
      return 0xFFFD;
    }
    code = code << 6 | (byte(at + size_t(i)) & 0x3F);
  }
  at += size_t(extra) + 1;
  return code;
}

std::optional<uint8_t> CodeFor(char32_t c, bool lowerCase) {
  if (c >= 'a' && c <= 'z') return uint8_t(c - 'a' + 0x41);
  if (c >= 'A' && c <= 'Z') return uint8_t(c - 'A' + (lowerCase ? 0xC1 : 0x41));
  if (c == '\n') return 0x0D;
  if (c == '\t') return ' ';
  if (c >= ' ' && c <= ']') return uint8_t(c);  // digits, punctuation, '@', '[', '\' (pound), ']'
  switch (c) {
    case '^': return 0x5E;   // up arrow
    case '_': return 0x5F;   // left arrow
    case '|': return 0xDD;   // vertical bar (SHIFT and minus)
    case 0x00A3: return 0x5C;  // pound sign
    case 0x03C0: return 0xFF;  // pi
    case 0x00A0: case 0x2002: case 0x2003: case 0x2009: return ' ';
    case 0x2018: case 0x2019: case 0x00B4: return '\'';
    case 0x201C: case 0x201D: case 0x201E: return '"';
    case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2212: return '-';
    case 0x2026: return std::nullopt;  // an ellipsis is three characters: see below
    default: return std::nullopt;
  }
}

}  // namespace

PetsciiText ToPetscii(std::string_view utf8, bool lowerCase) {
  PetsciiText out;
  out.Codes.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    const size_t from = at;
    const char32_t c = NextCodePoint(utf8, at);
    if (c == '\r') {  // CR LF and a lone CR are one RETURN
      if (at < utf8.size() && utf8[at] == '\n') continue;
      out.Codes.push_back(0x0D);
      continue;
    }
    if (c == 0x2026) {
      out.Codes.insert(out.Codes.end(), 3, '.');
      continue;
    }
    if (c == 0xFEFF) continue;  // a byte-order mark is no character
    if (const std::optional<uint8_t> code = CodeFor(c, lowerCase)) {
      out.Codes.push_back(*code);
      continue;
    }
    ++out.RefusedCount;
    const std::string_view typed = utf8.substr(from, at - from);
    if (out.Refused.find(typed) == std::string::npos && out.Refused.size() < 32) out.Refused += typed;
  }
  return out;
}

}  // namespace c64emu
