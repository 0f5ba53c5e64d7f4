#pragma once
// The application object: the program's message pump on its one main thread. Window events
// come from the window that owns them (EventSource); key events become Windows-style key
// messages and pass the OnMessage hook, which can mark them Handled so that nothing else sees
// them. Ctrl-C, SIGTERM and SIGHUP are caught and reported, never acted on behind the
// program's back.
#include <atomic>
#include <functional>
#include <string>

#include "platform/WinTypes.h"

struct TMsg {
  platform::UINT Message = 0;
  platform::WPARAM WParam = 0;
  platform::LPARAM LParam = 0;
};

class TApplication {
 public:
  using TMessageEvent = std::function<void(TMsg& Msg, bool& Handled)>;
  // Takes the window system's pending events and hands those that are not the window's own
  // (keys) to `other`, as SDL events.
  using TEventSource = std::function<void(const std::function<void(const void* sdlEvent)>& other)>;

  std::string Title;
  TMessageEvent OnMessage;
  TEventSource EventSource;

  // Installs the signal handlers and keeps SDL from installing its own.
  void Initialize();
  // Handles every pending message, then returns.
  void ProcessMessages();
  // Sleeps until a window event waits or `milliseconds` have passed.
  void WaitForMessages(int milliseconds);
  // A quit request: from now on Terminated() is true.
  void Terminate() { FTerminated = true; }
  bool Terminated() const { return FTerminated; }
  // Returns at once: the program has no main form that a message loop would wait for.
  void Run() {}

  // Ctrl-C, SIGTERM or SIGHUP arrived.
  static bool QuitSignalled();
  // The signal number that arrived (0 when none).
  static int QuitSignal();

  // Gives one message to the hook, as the pump does with queued key messages; true when it
  // was handled.
  bool HandleMessage(TMsg& msg);

 private:
  bool FTerminated = false;
};

extern TApplication* Application;
