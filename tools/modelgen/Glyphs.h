// A pixel font read from a readable file: "char X" (X one UTF-8 character) followed by rows of
// '#' (lit) and '.' (dark), all glyphs of one height.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace modelgen {

struct Glyph {
  int Width = 0;
  std::vector<std::string> Rows;  // top row first
  bool Lit(int x, int row) const { return Rows[size_t(row)][size_t(x)] == '#'; }
};

class Glyphs {
 public:
  // Throws ParseError with the line number on malformed input.
  static Glyphs Parse(std::string_view text);
  const Glyph* Find(char32_t c) const;
  int Height() const { return RowCount; }

 private:
  std::map<char32_t, Glyph> Table;
  int RowCount = 0;
};

// UTF-8 to code points; malformed bytes become U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace modelgen
