#pragma once
// Finding the emulator's window, or starting the emulator and waiting for its window.
#include <functional>
#include <string>

#include "platform/Process.h"
#include "platform/WindowMessages.h"

namespace director {

inline constexpr const char* EmulatorWindowClass = "Frodo";
inline constexpr int EmulatorPollMilliseconds = 500;
inline constexpr int EmulatorStartLimitMilliseconds = 10000;

// Starts the program at `path` in `process` and looks for its window: a search right after the
// start, then a 500 ms pause, until the window is there. Gives up (null) when the program
// cannot be started, when it ends before showing its window, when `limitMs` has passed or when
// `cancelled` says so (checked at every pause).
platform::HWND StartEmulatorAndWait(platform::Process& process, const std::string& path, int limitMs,
                                    const std::function<bool()>& cancelled);

}  // namespace director
