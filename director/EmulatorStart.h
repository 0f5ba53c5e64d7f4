#pragma once
// Finding the emulator's window, or starting the emulator and waiting for its window.
#include <chrono>
#include <functional>
#include <string>

#include "platform/Process.h"
#include "platform/WindowMessages.h"

namespace director {

inline constexpr const char* EmulatorWindowClass = "Frodo";
inline constexpr int EmulatorPollMilliseconds = 50;
inline constexpr int EmulatorStartLimitMilliseconds = 10000;
// The emulator the show starts shows no window of its own: the show tells it so.
inline constexpr const char* EmulatorHiddenArgument = "--hidden";

// Starts the program at `path` in `process`, told to stay hidden; false when it cannot be
// started. The caller does its own start-up work while the program comes up, then waits for
// its window.
bool StartEmulator(platform::Process& process, const std::string& path);

// Looks for the emulator's window, then again after every 50 ms pause, until it is there. Gives
// up (null) when the program has ended without showing its window, when `deadline` has passed
// or when `cancelled` says so (checked at every pause).
platform::HWND WaitForEmulatorWindow(platform::Process& process,
                                     std::chrono::steady_clock::time_point deadline,
                                     const std::function<bool()>& cancelled);

}  // namespace director
