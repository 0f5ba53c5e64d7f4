#pragma once
// Windows as message endpoints. A window is a Unix-domain datagram socket named after its
// window class, in a per-user directory (0700) under $XDG_RUNTIME_DIR, else /tmp/c64show-<uid>.
// Posting sends one fixed-size record and never waits; the receiving endpoint keeps only
// records whose sender runs as the same user (kernel-checked credentials).
#include <optional>
#include <string>

#include "platform/WinTypes.h"

namespace platform {

struct WindowMessage {
  UINT Message = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
};

struct WindowRef;               // opaque
using HWND = const WindowRef*;  // null: no window

// The receiving side of a window class.
class WindowEndpoint {
 public:
  WindowEndpoint() = default;
  WindowEndpoint(const WindowEndpoint&) = delete;
  WindowEndpoint& operator=(const WindowEndpoint&) = delete;
  ~WindowEndpoint();

  // Creates the endpoint; a live endpoint of the same class makes this fail, a stale socket
  // file left by a killed process is replaced.
  bool Create(const std::string& className);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }  // readable when records wait (for poll/select)

  // The next record posted to this window, or nothing when none waits.
  std::optional<WindowMessage> Poll();

 private:
  int fd_ = -1;
  std::string path_;
};

// Directory holding the endpoints (created 0700 when missing).
std::string WindowDirectory();

// A live window of the class, or null. A socket nobody listens on counts as no window.
HWND FindWindowA(const char* className, const char* windowName = nullptr);

// Sends one record without blocking; false when the window is gone or cannot take it.
bool PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace platform
