/*
 * Turns a readable font text into a table of pixel glyphs that is looked up by code point. Parsing
 * walks the lines once and fills the glyph opened by the latest 'char' line; a glyph's height is
 * checked only when the next one starts or the text ends.
 */
#include "tools/modelgen/Glyphs.h"

#include "platform/TextLines.h"
#include "tools/modelgen/ParseError.h"

namespace modelgen {

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // The last continuation byte must lie inside the text, so the loop below can index without
    // further checks. For 0xC3 0xA9, extra is 1, the lead byte keeps its low 5 bits (3), and 3 <<
    // 6 | 0x29 gives U+00E9.
    bool ok = extra >= 0 && i + size_t(extra) < text.size();
    char32_t cp = ok ? (extra == 0 ? c : c & (0x3F >> extra)) : 0;
    for (int k = 1; ok && k <= extra; ++k) {
      unsigned char d = static_cast<unsigned char>(text[i + size_t(k)]);
      if ((d & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      // Only one byte is skipped, so decoding picks up again at the very next byte, which may
      // start a valid character.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += size_t(extra) + 1;
  }
  return out;
}

Glyphs Glyphs::Parse(std::string_view text) {
  Glyphs glyphs;
  Glyph* current = nullptr;
  int currentLine = 0;
  int lineNumber = 0;
  auto finish = [&]() {
    if (!current) return;
    if (current->Rows.empty()) throw ParseError(currentLine, "glyph without pixel rows");
    if (glyphs.RowCount == 0) glyphs.RowCount = int(current->Rows.size());
    if (int(current->Rows.size()) != glyphs.RowCount)
      throw ParseError(currentLine, "glyph height differs from the first glyph's");
  };
  for (const platform::TextLine& numbered : platform::SplitLines(text)) {
    std::string_view line = numbered.Text;
    lineNumber = numbered.Number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == ';') continue;
    if (line.substr(0, 5) == "char ") {
      finish();
      std::u32string name = DecodeUtf8(line.substr(5));
      if (name.size() != 1) throw ParseError(lineNumber, "'char' takes exactly one character");
      // Map entries stay in place when others are added, so the pointer holds while later lines
      // fill the rows.
      current = &glyphs.Table[name[0]];
      currentLine = lineNumber;
      // Rows alone reveal a repeat, because finish() has already rejected an earlier glyph without
      // them.
      if (!current->Rows.empty()) throw ParseError(lineNumber, "glyph defined twice");
      continue;
    }
    if (!current) throw ParseError(lineNumber, "pixel row outside a 'char' block");
    for (char c : line)
      if (c != '#' && c != '.') throw ParseError(lineNumber, "pixel rows hold only '#' and '.'");
    if (current->Rows.empty()) {
      if (line.size() > 64) throw ParseError(lineNumber, "glyph too wide");
      current->Width = int(line.size());
    } else if (int(line.size()) != current->Width) {
      throw ParseError(lineNumber, "rows of a glyph must have the same width");
    }
    if (current->Rows.size() >= 64) throw ParseError(lineNumber, "glyph too tall");
    current->Rows.emplace_back(line);
  }
  finish();
  return glyphs;
}

const Glyph* Glyphs::Find(char32_t c) const {
  auto it = Table.find(c);
  return it == Table.end() ? nullptr : &it->second;
}

}  // namespace modelgen
