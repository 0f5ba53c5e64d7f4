#pragma once
// The rules of the application's key hook: which queued messages go to the emulator, which are
// recorded, and which never reach the viewer's window.
#include <cstdint>
#include <vector>

#include "director/EventScript.h"
#include "director/Tdemoevent.h"

namespace director {

// Applies the rules to one queued message and returns Handled:
//  - with live keys, every key message (256 to 264) is posted on with its own wParam and
//    lParam, recorded (stamped with the latest frame's time) when recording, and handled;
//  - a key-down (256) is handled whatever the mode, so it is never translated in the show.
template <typename Post>
bool FilterKeyMessage(uint32_t message, int32_t wParam, int32_t lParam, bool liveKeys, bool recording,
                      double currentTime, std::vector<Tdemoevent>& events, Post&& post) {
  bool handled = false;
  if (liveKeys && message >= static_cast<uint32_t>(FirstKeyMessage) &&
      message <= static_cast<uint32_t>(LastKeyMessage)) {
    post(message, wParam, lParam);
    if (recording) {
      Tdemoevent event;
      event.Time = currentTime;
      event.Msg = static_cast<int32_t>(message);
      event.WParam = wParam;
      event.LParam = lParam;
      event.Replay = 1;
      events.push_back(event);
    }
    handled = true;
  }
  if (message == static_cast<uint32_t>(FirstKeyMessage)) handled = true;
  return handled;
}

}  // namespace director
