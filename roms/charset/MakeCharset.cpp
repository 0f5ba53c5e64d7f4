// Builds the 4 KiB character ROM from its pixel-art source (charset.txt):
//   MakeCharset charset.txt char.bin
// Set 1 must draw every code $00-$7F. Set 2 starts as set 1 with the capitals $01-$1A
// copied to $41-$5A and takes its own glyphs over that. Codes $80-$FF of both sets are
// the reversed glyphs.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

namespace {

using Glyph = std::array<uint8_t, 8>;
using Set = std::array<Glyph, 128>;

bool Fail(int line, const std::string& what) {
  std::cerr << "charset.txt:" << line << ": " << what << "\n";
  return false;
}

// Reads glyphs as a header line such as "$01 A" followed directly by eight rows. Only the two
// characters after the dollar sign count; the rest of the header is for the reader. It stops at
// the first error.
bool ReadSource(std::istream& in, Set& set1, std::array<bool, 128>& drawn1, Set& set2,
                std::array<bool, 128>& drawn2) {
  std::string text;
  int lineNo = 0;
  int set = 0;
  while (std::getline(in, text)) {
    ++lineNo;
    // Files with Windows line ends keep a carriage return here, which would break the section
    // match and the row length.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    // '#' starts a comment only between glyphs; inside one it is a set pixel, and blank lines are
    // not skipped there.
    if (text.empty() || text[0] == '#') continue;
    if (text == "[set 1]" || text == "[set 2]") {
      // Character 5 of "[set 1]" is the digit. Zero means that no section has begun.
      set = text[5] - '0';
      continue;
    }
    if (text[0] != '$') return Fail(lineNo, "expected a glyph header \"$code name\"");
    if (set == 0) return Fail(lineNo, "glyph before [set 1]");
    unsigned long code = std::stoul(text.substr(1, 2), nullptr, 16);
    if (code > 0x7F) return Fail(lineNo, "code beyond $7F (the reversed half is made, not drawn)");
    auto& drawn = set == 1 ? drawn1 : drawn2;
    if (drawn[code]) return Fail(lineNo, "code drawn twice");
    drawn[code] = true;
    Glyph& glyph = (set == 1 ? set1 : set2)[code];
    for (int row = 0; row < 8; ++row) {
      if (!std::getline(in, text)) return Fail(lineNo, "glyph ends early");
      ++lineNo;
      if (!text.empty() && text.back() == '\r') text.pop_back();
      if (text.size() != 8) return Fail(lineNo, "a row has eight pixels");
      uint8_t bits = 0;
      for (char c : text) {
        if (c != '#' && c != '.') return Fail(lineNo, "pixels are '#' or '.'");
        // The leftmost pixel ends up in the highest bit: "#......#" becomes $81.
        bits = static_cast<uint8_t>((bits << 1) | (c == '#'));
      }
      glyph[row] = bits;
    }
  }
  // Set 2 needs no such check, because main() fills its gaps from set 1.
  for (int code = 0; code < 128; ++code) {
    if (!drawn1[code]) {
      char name[8];
      std::snprintf(name, sizeof name, "$%02X", code);
      return Fail(lineNo, std::string("set 1 lacks ") + name);
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: MakeCharset charset.txt char.bin\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "cannot read " << argv[1] << "\n";
    return 1;
  }
  Set set1{}, set2{};
  std::array<bool, 128> drawn1{}, drawn2{};
  if (!ReadSource(in, set1, drawn1, set2, drawn2)) return 1;
  Set second = set1;
  // The capitals come from set1 and are copied before set 2's own glyphs go in, so a set 2 glyph
  // for $01 replaces $01 and leaves the capital at $41.
  for (int code = 0x01; code <= 0x1A; ++code) second[code + 0x40] = set1[code];
  for (int code = 0; code < 128; ++code) {
    if (drawn2[code]) second[code] = set2[code];
  }
  std::array<uint8_t, 4096> rom{};
  for (int half = 0; half < 2; ++half) {
    const Set& glyphs = half == 0 ? set1 : second;
    for (int code = 0; code < 128; ++code) {
      for (int row = 0; row < 8; ++row) {
        // Each set takes 2048 bytes, eight per code: $41 of set 2 starts at 2048 + 65 * 8 = 2568.
        rom[half * 2048 + code * 8 + row] = glyphs[code][row];
        // The reversed glyph lies 1024 bytes further on. ~ works on an int, so the cast keeps the
        // low eight bits: $18 becomes $E7.
        rom[half * 2048 + (code + 128) * 8 + row] = static_cast<uint8_t>(~glyphs[code][row]);
      }
    }
  }
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(rom.data()), rom.size());
  if (!out) {
    std::cerr << "cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
