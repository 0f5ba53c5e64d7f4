/*
 * Feeds queued characters into the keyboard matrix one stroke at a time. Type and TypeKey fill a
 * ring buffer, Step moves the oldest stroke into Current and times it by frames, and Apply writes
 * Current over what the matrix holds.
 */
#include "emulator/c64emu/KeyTyper.h"

#include <cctype>

namespace c64emu {

bool KeyTyper::Type(char c, bool lowerCase) {
  auto stroke = emulator::KeyForCharacter(c);
  if (!stroke && c == '|') stroke = emulator::KeyStroke{emulator::KeyByName("MINUS").value(), true};  // the C64's bar
  if (!stroke) return false;
  if (lowerCase && std::isupper(static_cast<unsigned char>(c))) stroke->Shift = true;
  return TypeKey(*stroke);
}

bool KeyTyper::TypeKey(emulator::KeyStroke stroke) {
  if (Count == Capacity) return false;
  // The ring wraps: with Head 255 and Count 3 the stroke goes to slot 2.
  Pending[(Head + Count) % Capacity] = stroke;
  ++Count;
  return true;
}

bool KeyTyper::Type(std::string_view text) {
  bool all = true;
  // Type runs first, so the rest is still queued after a character fails.
  for (char c : text) all = Type(c) && all;
  return all;
}

void KeyTyper::Begin(bool settle) {
  Current = Pending[Head];
  Head = (Head + 1) % Capacity;
  --Count;
  Busy = true;
  Settling = settle;
  FramesLeft = HoldFrames;
}

bool KeyTyper::Step(bool shiftNow) {
  if (Busy && Settling) {  // SHIFT is as the character needs it: now its key goes down
    Settling = false;
    return true;
  }
  // FramesLeft starts at 2 and does not count down while settling, so a key is held for two frames
  // either way.
  if (Busy && --FramesLeft > 0) return false;
  if (Count == 0) {
    const bool changed = Busy;
    Busy = false;
    return changed;
  }
  const emulator::KeyStroke& next = Pending[Head];
  const bool shiftBefore = Busy ? Current.Shift : shiftNow;
  const bool sameKey = Busy && next.Key.Column == Current.Key.Column && next.Key.Row == Current.Key.Row;
  Begin(sameKey || next.Shift != shiftBefore);
  return true;
}

void KeyTyper::Clear() {
  Head = Count = 0;
  Busy = Settling = false;
}

void KeyTyper::Apply(emulator::KeyboardMatrix& matrix) const {
  if (!Busy) return;
  static const emulator::C64Key rightShift = emulator::KeyByName("RSHIFT").value();
  // Both shifts go up first, so that one held on the PC cannot alter the character.
  matrix.Release(emulator::LeftShiftKey);
  matrix.Release(rightShift);
  if (Current.Shift) matrix.Press(emulator::LeftShiftKey);
  if (!Settling) matrix.Press(Current.Key);
}

}  // namespace c64emu
