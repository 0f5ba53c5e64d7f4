// One statement of a readable source: its tokens, read front to back with checks whose errors
// name the line. Shared by the model descriptions and the picture list.
#pragma once

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "tools/modelgen/ParseError.h"

namespace modelgen {

inline constexpr float MaxCoordinate = 100000.0f;

// The tokens of one statement, read front to back with checks that name the line.
class Statement {
 public:
  Statement(int line, std::vector<std::string> tokens) : LineNumber(line), Tokens(std::move(tokens)) {}

  [[noreturn]] void Fail(const std::string& what) const { throw ParseError(LineNumber, what); }
  bool Done() const { return Pos >= Tokens.size(); }
  const std::string& Peek() const { return Tokens[Pos]; }

  std::string Word(const char* what) {
    if (Done()) Fail(std::string("missing ") + what);
    return Tokens[Pos++];
  }

  float Number(const char* what) {
    std::string t = Word(what);
    float v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v))
      Fail(std::string("expected a number for ") + what + ", got '" + t + "'");
    if (std::abs(v) > MaxCoordinate) Fail(std::string(what) + " is out of range");
    return v;
  }

  float Positive(const char* what) {
    float v = Number(what);
    if (v < 0) Fail(std::string(what) + " must not be negative");
    return v;
  }

  int Integer(const char* what, int lo, int hi) {
    float v = Number(what);
    if (v != std::floor(v) || v < float(lo) || v > float(hi))
      Fail(std::string(what) + " must be a whole number from " + std::to_string(lo) + " to " +
           std::to_string(hi));
    return int(v);
  }

  glm::vec3 Vector(const char* what) {
    float x = Number(what), y = Number(what), z = Number(what);
    return {x, y, z};
  }

  glm::vec3 Color(const char* what) {
    std::string t = Word(what);
    unsigned value = 0;
    if (t.size() != 7 || t[0] != '#' ||
        std::from_chars(t.data() + 1, t.data() + 7, value, 16).ptr != t.data() + 7)
      Fail(std::string(what) + " must be a colour written #rrggbb");
    return glm::vec3(float((value >> 16) & 255), float((value >> 8) & 255), float(value & 255)) / 255.0f;
  }

  int Axis() {
    std::string t = Word("axis");
    if (t == "x") return 0;
    if (t == "y") return 1;
    if (t == "z") return 2;
    Fail("axis must be x, y or z, got '" + t + "'");
  }

  int LineNumber;

 private:
  std::vector<std::string> Tokens;
  size_t Pos = 0;
};

// Splits a line into tokens: blanks separate, "quoted text" is one token, a '#' that does not
// begin a #rrggbb colour starts a comment.
std::vector<std::string> Tokenize(std::string_view line, int lineNumber);

}  // namespace modelgen
