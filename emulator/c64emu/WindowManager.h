#pragma once
// Whether a window manager looks after the window (it makes a window full screen when asked;
// without one the program must cover the display itself).
#include <SDL.h>

namespace c64emu {

bool WindowManagerRuns(SDL_Window* window);

}  // namespace c64emu
