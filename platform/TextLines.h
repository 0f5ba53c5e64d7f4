#pragma once
// The lines of a text file format, numbered from 1 for error messages ("line N: ...").
// Comments and blanks are each format's own business.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct TextLine {
  int32_t Number = 0;
  std::string_view Text;  // without its '\n'
};

// The lines of `text` as std::getline would give them: no empty last line after a final '\n'.
inline std::vector<TextLine> SplitLines(std::string_view text) {
  std::vector<TextLine> lines;
  for (size_t position = 0; position < text.size();) {
    size_t end = text.find('\n', position);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back({static_cast<int32_t>(lines.size() + 1), text.substr(position, end - position)});
    position = end + 1;
  }
  return lines;
}

inline std::string LineError(int32_t number, std::string_view message) {
  return "line " + std::to_string(number) + ": " + std::string(message);
}

}  // namespace platform
