// c64emu-replay EVENTS.DAT: posts the script's key messages to the window "Frodo" when the
// real clock, started with this program, passes their times (as the show's replay does), then
// exits.
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "director/EventScript.h"
#include "platform/WindowMessages.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: c64emu-replay EVENTS.DAT\n");
    return 2;
  }
  std::vector<Tdemoevent> events;
  try {
    if (director::LoadEventFile(argv[1], events) != director::ScriptLoad::Loaded) {
      std::fprintf(stderr, "c64emu-replay: cannot open %s\n", argv[1]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "c64emu-replay: %s\n", e.what());
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  int32_t next = 0;
  while (static_cast<size_t>(next) < events.size()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    platform::HWND window = platform::FindWindowA("Frodo");
    if (window == nullptr) continue;
    director::ReplayDueEvents(events, next, now, [&](const Tdemoevent& e) {
      platform::PostMessageA(window, platform::UINT(e.Msg), platform::WPARAM(uint32_t(e.WParam)),
                             platform::LPARAM(e.LParam));
    });
  }
  return 0;
}
