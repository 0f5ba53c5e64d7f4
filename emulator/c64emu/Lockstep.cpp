// The frame loop of a recording: frames only when the starter asks, answered when published.
#include "emulator/c64emu/Lockstep.h"

#include <poll.h>

#include <algorithm>
#include <iostream>

#include "emulator/c64emu/Session.h"

namespace c64emu {

void Session::RunLockstep(const std::atomic<bool>& stop, const std::string& replyClass, int starter) {
  platform::HWND reply = nullptr;
  // Messages of other processes (of the same user) never reach the recorded machine; their
  // number goes back with every answer, so that the starter can tell.
  platform::LPARAM refused = 0;
  while (!stop) {
    std::optional<platform::WindowMessage> message = FEndpoint.Poll();
    if (!message) {
      // Woken by a message; the timeout only looks at `stop` again.
      pollfd wait{FEndpoint.Fd(), POLLIN, 0};
      if (wait.fd < 0) return;
      poll(&wait, 1, 100);
      continue;
    }
    if (message->SenderPid != starter) {
      if (refused++ == 0)
        std::cerr << "c64emu: refusing messages of process " << message->SenderPid
                  << ": only the recording's own process (" << starter << ") steers it\n";
      continue;
    }
    if (message->Message != LockstepStepMessage) {
      // Everything posted before a step is taken before its frames. A starter that posts more
      // than the queue holds between two steps gets the rest handled by frames, in order.
      while (!Queue->Post({message->Message, message->WParam, message->LParam})) EmulateFrame();
      continue;
    }
    const platform::WPARAM frames = std::min(message->WParam, LockstepMaxFrames);
    for (platform::WPARAM i = 0; i < frames && !stop; ++i) EmulateFrame();
    if (reply == nullptr) reply = platform::FindWindowA(replyClass.c_str());
    if (!platform::PostMessageA(reply, LockstepDoneMessage, static_cast<platform::WPARAM>(FFrame), refused)) {
      std::cerr << "c64emu: the window '" << replyClass << "' that asked for frames is gone\n";
      return;
    }
  }
}

}  // namespace c64emu
