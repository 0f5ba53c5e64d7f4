#pragma once
// One event of the keystroke script: a key message due at a frame-timer time.
#include <cstdint>

class Tdemoevent {
 public:
  double Time = 0;     // frame-timer seconds at which the message is due
  int32_t Msg = 0;     // window message number, 256 to 264
  int32_t LParam = 0;  // repeat count, scan code and flags
  int32_t WParam = 0;  // virtual-key code
  uint8_t Replay = 0;  // 1: post it when replaying; anything else: skip it
};
