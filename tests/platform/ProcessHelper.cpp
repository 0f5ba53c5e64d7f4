// Started by the process tests, with no arguments; what it does comes from the environment.
//   HELPER_MODE=report   writes "argc|argv[0]|cwd" to HELPER_OUT and exits
//   HELPER_MODE=window   creates the window HELPER_CLASS, writes "ready" to HELPER_OUT, then
//                        appends "message wParam lParam" lines for every record until WM_CLOSE
//   HELPER_MODE=message  shows HELPER_TEXT in a message box, with stderr going to HELPER_OUT
//   HELPER_MODE=sleep    sleeps until killed
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/MessageBox.h"
#include "platform/WindowMessages.h"

int main(int argc, char** argv) {
  const char* mode = std::getenv("HELPER_MODE");
  const char* out = std::getenv("HELPER_OUT");
  if (mode == nullptr) return 2;
  const std::string m = mode;
  if (m == "report" && out != nullptr) {
    char cwd[4096] = {};
    if (getcwd(cwd, sizeof cwd) == nullptr) return 3;
    std::ofstream(out) << argc << '|' << argv[0] << '|' << cwd;
    return 0;
  }
  if (m == "window" && out != nullptr) {
    platform::WindowEndpoint window;
    const char* className = std::getenv("HELPER_CLASS");
    if (className == nullptr || !window.Create(className)) return 4;
    std::ofstream(out) << "ready\n";
    for (int idle = 0; idle < 2000; ++idle) {  // at most ~10 s without records
      while (auto message = window.Poll()) {
        if (message->Message == platform::WM_CLOSE) return 0;
        std::ofstream(out, std::ios::app)
            << message->Message << ' ' << message->WParam << ' ' << message->LParam << '\n';
        idle = 0;
      }
      usleep(5000);
    }
    return 5;
  }
  if (m == "message" && out != nullptr) {
    if (std::freopen(out, "w", stderr) == nullptr) return 3;
    const char* text = std::getenv("HELPER_TEXT");
    platform::MessageBoxA(text != nullptr ? text : "");
    return 0;
  }
  if (m == "sleep") {
    for (;;) pause();
  }
  return 2;
}
