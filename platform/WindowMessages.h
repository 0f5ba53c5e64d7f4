#pragma once
// Windows as message endpoints. A window is a Unix-domain datagram socket named after its
// window class, in the user's private runtime directory (platform/RuntimeDirectory.h).
// Posting sends one fixed-size record; the receiving endpoint keeps only records whose sender
// runs as the same user (kernel-checked credentials).
//
// The kernel queues only a handful of datagrams per socket, so each endpoint has a thread
// that drains the socket into a queue of its own (up to 10000 records, as a window's message
// queue holds), and a sender whose post finds the socket full keeps it, in order, for a
// thread of its own to hand on: bursts are accepted while the owner polls at its own pace,
// a post never waits, and a post to a window that is gone fails at once.
#include <memory>
#include <optional>
#include <string>

#include "platform/WinTypes.h"

namespace platform {

struct WindowMessage {
  UINT Message = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  int SenderPid = 0;  // the sending process as the kernel saw it (0 when not known)
};

struct WindowRef;               // opaque
using HWND = const WindowRef*;  // null: no window

// The receiving side of a window class.
class WindowEndpoint {
 public:
  WindowEndpoint();
  WindowEndpoint(const WindowEndpoint&) = delete;
  WindowEndpoint& operator=(const WindowEndpoint&) = delete;
  ~WindowEndpoint();

  // Creates the endpoint; a live endpoint of the same class makes this fail, a stale socket
  // file left by a killed process is replaced.
  bool Create(const std::string& className);
  void Close();
  bool IsOpen() const { return Incoming != nullptr; }
  int Fd() const;  // readable when records wait (for poll/select); -1 when closed

  // The next record posted to this window, or nothing when none waits. Never blocks.
  std::optional<WindowMessage> Poll();

  static constexpr size_t QueueLimit = 10000;

 private:
  struct Receiver;
  std::unique_ptr<Receiver> Incoming;
};

// Directory holding the endpoints: RuntimeDirectory(), empty when none is usable.
std::string WindowDirectory();

// A live window of the class, or null. A socket nobody listens on counts as no window.
HWND FindWindowA(const char* className, const char* windowName = nullptr);

// Sends one record without blocking; false when the window is gone or 10000 records of this
// process already wait for room.
bool PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace platform
