// The one error a readable source gives: what is wrong and on which line.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/TextLines.h"

namespace modelgen {

class ParseError : public std::runtime_error {
 public:
  ParseError(int line, const std::string& what)
      : std::runtime_error(platform::LineError(line, what)), Line(line) {}
  int Line;
};

}  // namespace modelgen
