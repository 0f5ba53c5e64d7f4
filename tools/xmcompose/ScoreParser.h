#pragma once
// Reads the score text. Every error names its line: "line 12: unknown chord 'Hm'".
#include <string>
#include <string_view>

#include "tools/xmcompose/Score.h"

namespace xmcompose {

// Parses a note name such as "C4", "F#3" or "Bb5" into a MIDI number; -1 if it is none.
int32_t ParseNoteName(std::string_view text);

// Fills `score`; returns false with `error` set on the first fault.
bool ParseScore(std::string_view text, Score& score, std::string& error);

}  // namespace xmcompose
