#pragma once
// The 6526's serial shift register. In output mode (CRA bit 6) a byte written to SDR moves
// into the shift register at the next underflow of timer A and goes out on SP, most
// significant bit first, while the CIA toggles CNT at every further underflow: a bit per two
// underflows, put out as CNT falls and taken as it rises. After the eighth bit the serial
// interrupt fires; a byte written meanwhile follows at once. In input mode the register takes
// SP at each rising CNT edge from outside (nothing drives CNT on a plain C64) and hands every
// eighth bit's byte to SDR with the interrupt.
#include <cstdint>

namespace emulator {

class CiaSerial {
 public:
  void Reset() {
    Data = Shift = 0;
    Pending = Shifting = false;
    Edges = InputBits = 0;
    Cnt = Sp = true;
  }
  // The CIA has work only while a byte is on its way out (driven by timer A's underflows,
  // which keep the chip clocked anyway).
  bool Busy() const { return false; }

  void Write(uint8_t value, bool output) {
    Data = value;
    if (output) Pending = true;
  }
  // CRA bit 6 changed: whatever was in flight stops, the lines go back to idle.
  void SetOutput(bool output) {
    (void)output;
    Shifting = Pending = false;
    Edges = InputBits = 0;
    Cnt = Sp = true;
  }
  // Timer A underflowed in output mode; true when a byte has gone out. Reports CNT's rising
  // edge in *cntRose (timers may count it).
  bool TimerUnderflow(bool* cntRose) {
    *cntRose = false;
    if (!Shifting) {
      if (!Pending) return false;
      Load();
      return false;
    }
    Cnt = !Cnt;
    if (!Cnt) {
      Sp = (Shift & 0x80) != 0;
      Shift = static_cast<uint8_t>(Shift << 1);
      return false;
    }
    *cntRose = true;
    if (--Edges > 0) return false;
    Shifting = false;
    if (Pending) Load();
    return true;
  }
  // A rising CNT edge from outside in input mode, with SP's level; true when a byte is complete.
  bool InputEdge(bool sp) {
    Shift = static_cast<uint8_t>(Shift << 1 | (sp ? 1 : 0));
    if (++InputBits < 8) return false;
    InputBits = 0;
    Data = Shift;
    return true;
  }

  uint8_t Data = 0;  // the SDR register
  bool Cnt = true, Sp = true;

 private:
  void Load() {
    Shift = Data;
    Pending = false;
    Shifting = true;
    Edges = 8;
  }
  uint8_t Shift = 0;
  bool Pending = false, Shifting = false;
  int Edges = 0, InputBits = 0;
};

}  // namespace emulator
