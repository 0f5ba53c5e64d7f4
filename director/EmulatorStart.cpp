#include "director/EmulatorStart.h"

#include <thread>

namespace director {

bool StartEmulator(platform::Process& process, const std::string& path) {
  return process.Start(path, {EmulatorHiddenArgument});
}

platform::HWND WaitForEmulatorWindow(platform::Process& process,
                                     std::chrono::steady_clock::time_point deadline,
                                     const std::function<bool()>& cancelled) {
  for (;;) {
    // Posts to the window are queued from the moment it exists, so the search needs no pause
    // after it succeeds; a short poll keeps the first frame close behind the emulator's start.
    if (platform::HWND window = platform::FindWindowA(EmulatorWindowClass)) return window;
    if (!process.Running() || std::chrono::steady_clock::now() >= deadline || (cancelled && cancelled()))
      return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(EmulatorPollMilliseconds));
  }
}

}  // namespace director
