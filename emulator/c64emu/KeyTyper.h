#pragma once
// Characters typed on the C64's keyboard one after another, as fast as the KERNAL's scan (60 times
// a second) is sure to see each one: a key is held HoldFrames, and the next one goes down as it
// goes up. SHIFT is arranged for each character (pressed or let go, whatever the PC's shift keys
// do at the time); when that changes SHIFT, or the same key comes again, one frame with no key
// down goes first: the scan is not in step with the frames, and a scan that read SHIFT in one
// column and, after the next frame, the key in another would see a wrongly shifted key (and the
// same key held on would be no new press). No allocation.
#include <array>
#include <cstddef>
#include <string_view>

#include "emulator/chips/Keyboard.h"

namespace c64emu {

class KeyTyper {
 public:
  static constexpr size_t Capacity = 256;
  static constexpr int HoldFrames = 2;

  // Queues a character (ASCII; '\n' is RETURN). False when the C64 has no key for it or the
  // queue is full. `lowerCase`: the C64 shows its lower-case characters, so a capital is SHIFT
  // and its letter (else both cases type the plain letter, which shows as a capital).
  bool Type(char c, bool lowerCase = false);
  // Queues a key of the C64 (with SHIFT or not); false when the queue is full.
  bool TypeKey(emulator::KeyStroke stroke);
  bool Full() const { return Count == Capacity; }
  // Queues each character of the text; false when any of them was not queued.
  bool Type(std::string_view text);
  // Advances one frame; true when the key it holds changed (the matrix needs writing).
  // `shiftNow`: whether the C64's matrix shows SHIFT down now (the PC's shift keys).
  bool Step(bool shiftNow = false);
  bool Idle() const { return !Busy && Count == 0; }
  void Clear();
  // Presses the key it holds (with SHIFT as the character needs it) over what is there.
  void Apply(emulator::KeyboardMatrix& matrix) const;

 private:
  void Begin(bool settle);

  std::array<emulator::KeyStroke, Capacity> Pending{};
  size_t Head = 0, Count = 0;
  emulator::KeyStroke Current{};
  bool Busy = false, Settling = false;
  int FramesLeft = 0;
};

}  // namespace c64emu
