#pragma once
// One interval timer of the 6526 (A or B), cycle by cycle. The chip passes its count enable
// and its load requests through a row of latches clocked by phi2, so that everything a
// register write starts takes effect a fixed number of cycles later:
//   - a count enable (the start bit with phi2 counting, a CNT edge, timer A's underflow for
//     timer B) decrements the counter two cycles after the cycle it came in;
//   - the counter underflows when it is 0 and another decrement is on its way: it reloads
//     from the latch at once and that decrement is dropped (hence a period of latch + 1
//     cycles; 0 is never seen while it runs continuously). The chip's interrupt logic sees
//     the underflow a cycle later (Cia6526);
//   - a force load (or writing the high latch byte of a stopped timer) loads the counter one
//     cycle after the write and drops the decrement coming in the cycle after;
//   - one-shot mode clears the start bit at the underflow and drops the counts in flight.
// The output for PB6/PB7 pulses high for the cycle after an underflow or toggles on it; the
// toggle starts high when the timer starts.
#include <cstdint>

namespace emulator {

class CiaTimer {
 public:
  static constexpr uint8_t Start = 0x01, PbOn = 0x02, OutToggle = 0x04, OneShot = 0x08, ForceLoad = 0x10;

  void Reset() {
    Counter = Latch = 0xFFFF;
    Control = 0;
    Pipe = 0;
    OneShotSeen = Toggle = Pulse = false;
  }
  // Nothing in flight and no count enable: Clock() would change nothing (for a running timer
  // the caller feeds the enable every cycle, so it is never idle).
  bool Idle() const { return Pipe == 0 && !Pulse; }


  void WriteControl(uint8_t value) {
    if ((value & Start) && !(Control & Start)) Toggle = true;  // the toggle starts high
    if (value & ForceLoad) Pipe |= Load0;
    Control = value & ~ForceLoad;
  }
  void WriteLatchLow(uint8_t value) { Latch = static_cast<uint16_t>((Latch & 0xFF00) | value); }
  void WriteLatchHigh(uint8_t value) {
    Latch = static_cast<uint16_t>((Latch & 0x00FF) | (value << 8));
    if (!(Control & Start)) Pipe |= Load0;
  }

  // One phi2 cycle; `countEnable`: this cycle's count input (already gated by the start bit).
  // Returns whether the timer underflowed.
  bool Clock(bool countEnable) {
    Pulse = false;
    uint8_t next = static_cast<uint8_t>((Pipe << 1) & Shifted);
    if (Pipe & CountDecrement) --Counter;
    bool underflow = false;
    if (Counter == 0 && (Pipe & CountUnderflow)) {
      underflow = true;
      if ((Control & OneShot) || OneShotSeen) {
        Control &= ~Start;
        next &= ~CountsInFlight;
        countEnable = false;
      }
      Pipe |= Load1;
      Toggle = !Toggle;
      Pulse = true;
    }
    if (Pipe & Load1) {
      Counter = Latch;
      next &= ~CountDecrement;
    }
    OneShotSeen = (Control & OneShot) != 0;
    Pipe = static_cast<uint8_t>(next | (countEnable ? Count0 : 0));
    return underflow;
  }

  uint16_t Counter = 0xFFFF, Latch = 0xFFFF;
  uint8_t Control = 0;  // as written, without the force load strobe
  // The timer's output before the PB6/PB7 selection.
  bool Out() const { return (Control & OutToggle) ? Toggle : Pulse; }

 private:
  // Count0: the enable of the cycle before; Count1: of the cycle before that.
  static constexpr uint8_t Count0 = 0x01, Count1 = 0x02;
  static constexpr uint8_t Load0 = 0x10, Load1 = 0x20;
  static constexpr uint8_t CountDecrement = Count1, CountUnderflow = Count0;
  static constexpr uint8_t CountsInFlight = Count0 | Count1;
  static constexpr uint8_t Shifted = Count1 | Load1;

  uint8_t Pipe = 0;
  bool OneShotSeen = false;  // the one-shot bit as it stood last cycle
  bool Toggle = false;       // flips at each underflow
  bool Pulse = false;        // high for the cycle after an underflow
};

}  // namespace emulator
