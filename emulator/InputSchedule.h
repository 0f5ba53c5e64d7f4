#pragma once
// Key presses planned by frame, for programs that drive the C64 from outside (c64emu-run,
// tests): typed text becomes one press-and-release per character (with shift where the C64
// needs it), slow enough for the KERNAL's keyboard scan; named keys are held for a number of
// frames. Apply() before each RunFrame() hands the due events to the board.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/Keyboard.h"

namespace emulator {

struct KeyEvent {
  uint64_t Frame;
  bool Restore;  // the RESTORE key (not in the matrix)
  C64Key Key;
  bool Down;
};

class InputSchedule {
 public:
  static constexpr int HoldFrames = 2, GapFrames = 2;

  // Returns false (with a message) for a character the C64 keyboard cannot type.
  bool Type(uint64_t frame, std::string_view text, std::string* error);
  // Keys joined by '+' ("LSHIFT+A", "RESTORE"), held for holdFrames.
  bool Press(uint64_t frame, std::string_view keys, int holdFrames, std::string* error);

  // Applies the events due at this frame, in the order they were planned.
  template <class Board>
  void Apply(uint64_t frame, Board& board) const {
    for (const auto& e : Planned) {
      if (e.Frame != frame) continue;
      if (e.Restore) {
        if (e.Down) board.PressRestore();
      } else if (e.Down) {
        board.Keyboard.Press(e.Key);
      } else {
        board.Keyboard.Release(e.Key);
      }
    }
  }

  // Every event planned so far, in planning order (not sorted by frame).
  const std::vector<KeyEvent>& Events() const { return Planned; }

 private:
  std::vector<KeyEvent> Planned;
};

}  // namespace emulator
