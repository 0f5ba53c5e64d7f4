#pragma once
// Characters typed on the C64's keyboard one after another: each key is held KeyDownFrames and
// let go KeyUpFrames, so the KERNAL's scan sees every one, however fast they came in. The
// C64's SHIFT is arranged for each character (pressed or let go, whatever the PC's shift keys
// do at the time), one frame before the key goes down: the KERNAL's scan is not in step with
// the frames, and a scan that read the PC's SHIFT in one column and, after the next frame, the
// key in another would see a shifted key. No allocation.
#include <array>
#include <cstddef>
#include <string_view>

#include "emulator/chips/Keyboard.h"

namespace c64emu {

class KeyTyper {
 public:
  static constexpr size_t Capacity = 256;

  // Queues a character (ASCII; '\n' is RETURN). False when the C64 has no key for it or the
  // queue is full.
  bool Type(char c);
  // Queues each character of the text; false when any of them was not queued.
  bool Type(std::string_view text);
  // Advances one frame; true when the key it holds changed (the matrix needs writing).
  bool Step();
  bool Idle() const { return !Busy && Count == 0; }
  void Clear();
  // Presses the key it holds (with SHIFT as the character needs it) over what is there.
  void Apply(emulator::KeyboardMatrix& matrix) const;

 private:
  std::array<emulator::KeyStroke, Capacity> Pending{};
  size_t Head = 0, Count = 0;
  emulator::KeyStroke Current{};
  bool Busy = false, Down = false, Settling = false;
  int FramesLeft = 0;
};

}  // namespace c64emu
