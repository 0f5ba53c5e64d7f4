/*
 * Cuts one source line into tokens in a single scan from left to right. Each turn of the loop
 * either moves the index past what it consumed or ends the scan.
 */
#include "tools/modelgen/Statement.h"

#include <cctype>

namespace modelgen {

namespace {

// "#rrggbb" followed by a blank or the end is a colour; any other '#' starts a comment.
bool IsColour(std::string_view rest) {
  if (rest.size() < 7) return false;
  for (size_t k = 1; k < 7; ++k)
    if (!std::isxdigit(static_cast<unsigned char>(rest[k]))) return false;
  // The character after the sixth digit decides: "#a0b1c2" is a colour, "#a0b1c2d" starts a
  // comment.
  return rest.size() == 7 || rest[7] == ' ' || rest[7] == '\t' || rest[7] == '\r';
}

}  // namespace

std::vector<std::string> Tokenize(std::string_view line, int lineNumber) {
  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#' && !IsColour(line.substr(i))) {
      break;  // a comment
    } else if (c == '"') {
      size_t end = line.find('"', i + 1);
      if (end == std::string_view::npos) throw ParseError(lineNumber, "unterminated quoted text");
      // The quotes are dropped and there is no escape for one inside; "" gives an empty token.
      tokens.emplace_back(line.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      // Only blanks end a plain word, so the '#' in a#b stays part of it.
      size_t end = i;
      while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
      tokens.emplace_back(line.substr(i, end - i));
      i = end;
    }
  }
  return tokens;
}

}  // namespace modelgen
