// A stand-in for the emulator program in the start-up tests: what it does comes from its
// environment, since the show starts it without arguments.
//   FAKE_EMULATOR=window  writes "arguments" and its arguments as a line to FAKE_OUT; after
//                         FAKE_DELAY_MS, opens the window "Frodo" and writes every record it
//                         gets there as "message wParam lParam" lines, until killed
//   FAKE_EMULATOR=exit    ends at once with status 3
//   FAKE_EMULATOR=hang    never opens a window
//   FAKE_EMULATOR=spin    uses FAKE_DELAY_MS of processor time, then ends with status 0
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include "platform/WindowMessages.h"

int main(int argc, char** argv) {
  const char* mode = std::getenv("FAKE_EMULATOR");
  if (mode == nullptr || std::string(mode) == "exit") return 3;
  if (std::string(mode) == "spin") {
    const char* busy = std::getenv("FAKE_DELAY_MS");
    const std::clock_t until = std::clock() + (busy ? std::atol(busy) : 0) * (CLOCKS_PER_SEC / 1000);
    volatile unsigned long sink = 0;
    while (std::clock() < until) sink = sink + 1;
    return 0;
  }
  if (std::string(mode) == "hang") {
    for (;;) pause();
  }
  const char* out = std::getenv("FAKE_OUT");
  if (out != nullptr) {
    std::ofstream arguments(out, std::ios::app);
    arguments << "arguments";
    for (int i = 1; i < argc; ++i) arguments << ' ' << argv[i];
    arguments << '\n';
  }
  const char* delay = std::getenv("FAKE_DELAY_MS");
  if (delay != nullptr) usleep(static_cast<useconds_t>(std::atoi(delay)) * 1000);
  platform::WindowEndpoint window;
  if (!window.Create("Frodo")) return 4;
  for (;;) {
    while (auto message = window.Poll()) {
      if (out != nullptr)
        std::ofstream(out, std::ios::app)
            << message->Message << ' ' << message->WParam << ' ' << message->LParam << '\n';
    }
    usleep(5000);
  }
}
