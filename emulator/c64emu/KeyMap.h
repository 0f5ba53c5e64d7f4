#pragma once
// PC keys to C64 keys, by position on a standard PC keyboard, in the form the platform layer
// gives key messages: virtual-key code, set-1 scan code (lParam bits 16-23) and extended flag
// (bit 24). Letters and digits sit where they are; the C64's other keys take the PC keys in
// the same places, and a few take sensible spare keys (the table below, also in --help).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "emulator/chips/Keyboard.h"

namespace c64emu {

enum class KeyAction : uint8_t {
  Matrix,   // a key of the C64's matrix, maybe with SHIFT
  Restore,  // the RESTORE key (NMI)
  Reset,    // resets the C64
};

struct PcKey {
  uint8_t VirtualKey;
  uint8_t ScanCode;
  bool Extended;
  const char* PcName;
  KeyAction Action;
  const char* C64Name;  // for Matrix: a name KeyByName knows
  bool Shift;           // the C64 key is pressed with SHIFT (cursor up/left, F2/F4/F6/F8)
};

// The whole table, in the order --help shows it.
const std::vector<PcKey>& KeyTable();

// The table entry for a key message's wParam and lParam: by scan code and extended flag when
// the message carries a scan code, else by virtual-key code.
const PcKey* FindPcKey(uint64_t virtualKey, int64_t lParam);

// The table as help text, one key a line.
std::string KeyTableText();

// Which PC keys are down, and the C64 matrix that follows from them: a C64 key is pressed
// while any PC key that maps to it is down; SHIFT also while a key that implies it is down.
class KeyState {
 public:
  // Returns the entry's action when the message changes anything (a key-down that repeats
  // a key already down changes nothing); nothing for keys outside the table.
  std::optional<KeyAction> KeyDown(const PcKey& key);
  std::optional<KeyAction> KeyUp(const PcKey& key);
  // A key message as posted (WM_KEYDOWN, WM_SYSKEYDOWN, WM_KEYUP, WM_SYSKEYUP): the action of
  // the key it presses or releases; nothing for other messages, keys outside the table and
  // auto-repeat key-downs (lParam bit 30), which leave the key down.
  std::optional<KeyAction> Message(uint32_t message, uint64_t wParam, int64_t lParam);
  void ReleaseAll() { Down.clear(); }
  // Writes the pressed keys into the matrix (after releasing all of its keys).
  void Apply(emulator::KeyboardMatrix& matrix) const;

 private:
  std::vector<const PcKey*> Down;
};

}  // namespace c64emu
