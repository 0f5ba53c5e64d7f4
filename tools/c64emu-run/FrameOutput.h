#pragma once
// What the harness writes: the frame as a PNG through the colour table, and the text
// screen (the VIC's current video matrix) as 25 lines of 40 characters.
#include <string>

#include "emulator/C64Board.h"

namespace c64emurun {

bool WriteFramePng(const emulator::C64Board& board, const std::string& path);
std::string ScreenText(const emulator::C64Board& board);

}  // namespace c64emurun
