#pragma once
// The C64 keyboard: an 8 x 8 matrix between CIA1 port A (columns) and port B (rows).
// Keys are named as printed on the C64 (RETURN, RUNSTOP, COMMODORE, ...). RESTORE is
// not in the matrix; the board wires it to NMI.
#include <cstdint>
#include <optional>
#include <string_view>

#include "emulator/chips/Cia6526.h"

namespace emulator {

// A matrix position: column (port A bit) * 8 + row (port B bit).
struct C64Key {
  uint8_t Column = 0;
  uint8_t Row = 0;
  bool operator==(const C64Key&) const = default;
};

// A key with the shift it needs, for typing text.
struct KeyStroke {
  C64Key Key;
  bool Shift = false;
};

// Looks a key up by its name, without regard to case. "RESTORE" is not a matrix key.
std::optional<C64Key> KeyByName(std::string_view name);
// The key (and shift) that types an ASCII character on a C64 in its upper-case mode:
// letters of either case type the unshifted letter key, Shift+2 types a double quote.
std::optional<KeyStroke> KeyForCharacter(char c);

inline constexpr C64Key LeftShiftKey{1, 7};

// How long a key stays down, and up again before it goes down anew, so that the KERNAL's
// keyboard scan (60 times a second) sees every press: in frames of 50 a second.
inline constexpr int KeyDownFrames = 3, KeyUpFrames = 2;

class KeyboardMatrix : public CiaPortLines {
 public:
  void Press(C64Key key) { Pressed[key.Column & 7] |= static_cast<uint8_t>(1 << (key.Row & 7)); }
  void Release(C64Key key) { Pressed[key.Column & 7] &= static_cast<uint8_t>(~(1 << (key.Row & 7))); }
  void ReleaseAll();
  bool IsPressed(C64Key key) const { return Pressed[key.Column & 7] & (1 << (key.Row & 7)); }

  // Joystick lines (bit clear = closed): port 1 on port B, port 2 on port A. Idle: all open.
  uint8_t Joystick1 = 0xFF;
  uint8_t Joystick2 = 0xFF;

  // A pressed key connects its column and row: a column driven low pulls the row low
  // and, scanned the other way, a row driven low pulls the column low.
  uint8_t PortA(uint8_t ownA, uint8_t ownB) override;
  uint8_t PortB(uint8_t ownA, uint8_t ownB) override;

 private:
  uint8_t Pressed[8] = {};  // per column, a bit per row
};

}  // namespace emulator
