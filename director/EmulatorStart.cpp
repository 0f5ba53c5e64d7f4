#include "director/EmulatorStart.h"

#include <chrono>
#include <thread>

namespace director {

platform::HWND StartEmulatorAndWait(platform::Process& process, const std::string& path, int limitMs,
                                    const std::function<bool()>& cancelled) {
  if (!process.Start(path)) return nullptr;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  for (;;) {
    platform::HWND window = platform::FindWindowA(EmulatorWindowClass);
    // The pause comes after every search, the successful one too: the program gets a moment
    // to finish starting before the first messages arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(EmulatorPollMilliseconds));
    if (window != nullptr) return window;
    if (!process.Running() || std::chrono::steady_clock::now() >= deadline || (cancelled && cancelled()))
      return nullptr;
  }
}

}  // namespace director
