#pragma once
// The 6526's time-of-day clock: tenths, seconds, minutes and hours (12-hour, bit 7 of hours
// is PM) in BCD, counted from the 50 or 60 Hz mains input, with an alarm. Each digit is a
// counter that wraps to 0 with a carry after 9 (5 for tens of seconds and minutes) and, holding
// a value no BCD clock would show, simply counts on within its bits without a carry. Reading
// hours freezes the readout until tenths are read; writing hours stops the clock until tenths
// are written, so that a time is read and set as one piece.
#include <cstdint>

namespace emulator {

class CiaTod {
 public:
  enum Part { Tenths, Seconds, Minutes, Hours };

  void Reset();
  // One edge of the mains input; fiftyHertz: CRA bit 7. True when the alarm time was reached.
  bool Pulse(bool fiftyHertz);
  uint8_t Read(int part);
  uint8_t Peek(int part) const { return Latched ? Latch[part] : Time[part]; }
  // Writes the time or, with alarm set (CRB bit 7), the alarm; true when the time now equals
  // the alarm.
  bool Write(int part, uint8_t value, bool alarm);

 private:
  void Advance();
  bool AlarmMatches() const;

  uint8_t Time[4] = {};
  uint8_t Alarm[4] = {};
  uint8_t Latch[4] = {};
  bool Latched = false;
  bool Stopped = false;
  uint8_t Divider = 0;  // mains edges since the last tenth
};

}  // namespace emulator
