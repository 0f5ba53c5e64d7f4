#include "emulator/chips/CiaTod.h"

namespace emulator {

namespace {
constexpr uint8_t Pm = 0x80, HourMask = 0x1F;
constexpr uint8_t WriteMasks[4] = {0x0F, 0x7F, 0x7F, 0x9F};

// Steps the digit in the bits of `mask` (shifted by `shift`); a digit at `last` wraps to 0 and
// carries, any other value counts on within its bits.
bool StepDigit(uint8_t& value, int shift, uint8_t mask, uint8_t last) {
  uint8_t digit = static_cast<uint8_t>((value >> shift) & mask);
  bool carry = digit == last;
  digit = carry ? 0 : static_cast<uint8_t>((digit + 1) & mask);
  value = static_cast<uint8_t>((value & ~(mask << shift)) | (digit << shift));
  return carry;
}
}  // namespace

void CiaTod::Reset() {
  // After reset the clock reads 1:00:00.0 AM and runs.
  Time[Tenths] = Time[Seconds] = Time[Minutes] = 0;
  Time[Hours] = 0x01;
  for (auto& a : Alarm) a = 0;
  Latched = Stopped = false;
  Divider = 0;
}

bool CiaTod::Pulse(bool fiftyHertz) {
  if (Stopped) return false;
  if (++Divider < (fiftyHertz ? 5 : 6)) return false;
  Divider = 0;
  Advance();
  return AlarmMatches();
}

void CiaTod::Advance() {
  if (!StepDigit(Time[Tenths], 0, 0x0F, 9)) return;
  if (!StepDigit(Time[Seconds], 0, 0x0F, 9) || !StepDigit(Time[Seconds], 4, 0x07, 5)) return;
  if (!StepDigit(Time[Minutes], 0, 0x0F, 9) || !StepDigit(Time[Minutes], 4, 0x07, 5)) return;
  uint8_t& h = Time[Hours];
  const uint8_t hour = h & HourMask;
  if (hour == 0x11) {
    h = static_cast<uint8_t>(0x12 | ((h & Pm) ^ Pm));  // 11:59:59.9 to 12 flips AM and PM
  } else if (hour == 0x12) {
    h = static_cast<uint8_t>(0x01 | (h & Pm));
  } else {
    uint8_t low = hour & 0x0F;
    uint8_t high = hour & 0x10;
    if (low == 9) {
      low = 0;
      high ^= 0x10;
    } else {
      low = (low + 1) & 0x0F;
    }
    h = static_cast<uint8_t>((h & Pm) | high | low);
  }
}

bool CiaTod::AlarmMatches() const {
  return Time[0] == Alarm[0] && Time[1] == Alarm[1] && Time[2] == Alarm[2] && Time[3] == Alarm[3];
}

uint8_t CiaTod::Read(int part) {
  if (part == Hours && !Latched) {
    for (int i = 0; i < 4; ++i) Latch[i] = Time[i];
    Latched = true;
  }
  uint8_t v = Peek(part);
  if (part == Tenths) Latched = false;
  return v;
}

bool CiaTod::Write(int part, uint8_t value, bool alarm) {
  value &= WriteMasks[part];
  if (alarm) {
    Alarm[part] = value;
    return AlarmMatches();
  }
  // Writing 12 into the hours flips the AM/PM bit on the way in.
  if (part == Hours && (value & HourMask) == 0x12) value ^= Pm;
  Time[part] = value;
  if (part == Hours) Stopped = true;
  if (part == Tenths) {
    Stopped = false;
    Divider = 0;
  }
  return AlarmMatches();
}

}  // namespace emulator
