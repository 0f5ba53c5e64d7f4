#include "emulator/c64emu/KeyTyper.h"

namespace c64emu {

bool KeyTyper::Type(char c) {
  auto stroke = emulator::KeyForCharacter(c);
  if (!stroke || Count == Capacity) return false;
  Pending[(Head + Count) % Capacity] = *stroke;
  ++Count;
  return true;
}

bool KeyTyper::Type(std::string_view text) {
  bool all = true;
  for (char c : text) all = Type(c) && all;
  return all;
}

bool KeyTyper::Step() {
  if (Busy && Settling) {  // SHIFT is as the character needs it: now its key goes down
    Settling = false;
    return true;
  }
  if (Busy && --FramesLeft > 0) return false;
  if (Busy && Down) {
    Down = false;
    FramesLeft = emulator::KeyUpFrames;
    return true;
  }
  Busy = false;
  if (Count == 0) return false;
  Current = Pending[Head];
  Head = (Head + 1) % Capacity;
  --Count;
  Busy = Down = Settling = true;
  FramesLeft = emulator::KeyDownFrames;
  return true;
}

void KeyTyper::Clear() {
  Head = Count = 0;
  Busy = Down = Settling = false;
}

void KeyTyper::Apply(emulator::KeyboardMatrix& matrix) const {
  if (!Busy || !Down) return;
  static const emulator::C64Key rightShift = emulator::KeyByName("RSHIFT").value();
  matrix.Release(emulator::LeftShiftKey);
  matrix.Release(rightShift);
  if (Current.Shift) matrix.Press(emulator::LeftShiftKey);
  if (!Settling) matrix.Press(Current.Key);
}

}  // namespace c64emu
