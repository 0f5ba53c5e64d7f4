#pragma once
// Key presses planned by frame, for programs that drive the C64 from outside (c64emu-run,
// tests): typed text becomes one press-and-release per character (with shift where the C64
// needs it), slow enough for the KERNAL's keyboard scan; named keys are held for a number of
// frames. Entries never overlap: taken in order of their frame (ties in the order given),
// each starts once the keys of the one before are up again, so a burst of entries is typed
// key by key instead of pressing many keys at once. Apply() before each RunFrame() hands the
// due events to the board.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/chips/Keyboard.h"

namespace emulator {

struct KeyEvent {
  uint64_t Frame;
  bool Restore;  // the RESTORE key (not in the matrix)
  C64Key Key;
  bool Down;
};

class InputSchedule {
 public:
  static constexpr int HoldFrames = KeyDownFrames, GapFrames = KeyUpFrames;

  // Returns false (with a message) for a character the C64 keyboard cannot type.
  bool Type(uint64_t frame, std::string_view text, std::string* error);
  // Keys joined by '+' ("LSHIFT+A", "RESTORE"), held together for holdFrames.
  bool Press(uint64_t frame, std::string_view keys, int holdFrames, std::string* error);

  // Applies the events due at this frame.
  template <class Board>
  void Apply(uint64_t frame, Board& board) const {
    const std::vector<KeyEvent>& events = Events();
    auto due = std::lower_bound(events.begin(), events.end(), frame,
                                [](const KeyEvent& e, uint64_t f) { return e.Frame < f; });
    for (; due != events.end() && due->Frame == frame; ++due) {
      if (due->Restore) {
        if (due->Down) board.PressRestore();
      } else if (due->Down) {
        board.Keyboard.Press(due->Key);
      } else {
        board.Keyboard.Release(due->Key);
      }
    }
  }

  // Every event, laid out as described above and sorted by frame.
  const std::vector<KeyEvent>& Events() const;

 private:
  // One key, or keys held together, as asked for: down for Hold frames.
  struct Stroke {
    std::vector<C64Key> Keys;
    bool Restore = false;
    int Hold = HoldFrames;
  };
  struct Entry {
    uint64_t Frame;
    std::vector<Stroke> Strokes;
  };
  std::vector<Entry> Entries;
  mutable std::vector<KeyEvent> Planned;
  mutable bool PlanValid = true;
};

}  // namespace emulator
