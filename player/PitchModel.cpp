// The pitch model: notes, periods (linear or Amiga) and frequencies.
#include <cmath>

#include "player/VexoXMModule.h"

namespace {
// Rounds to the nearest integer, halves to even; values beyond int32 saturate, NaN gives 0.
int32_t RoundToInt32(float value) {
  // NaN must go first: it fails both limit tests below, and casting it to an integer is undefined.
  if (!(value == value)) return 0;
  if (value >= 2147483520.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(std::nearbyint(value));
}
}  // namespace

int32_t TVexoXMModule::NoteToPeriod(int32_t n, int32_t f) const {
  if (n < 1) n = 1;
  if (n > 132) n = 132;
  if (LinearFrequencies) {
    // A note spans 64 units, and f counts 128ths of a note: n = 49, f = 0 gives 4544. From n = 120
    // at f = 0 the result would reach 0, hence the floor of 1.
    const int32_t period = 7680 - 64 * n - f / 2;
    return period < 1 ? 1 : period;
  }
  const float exponent = (133.0f - (static_cast<float>(n) + static_cast<float>(f) / 128.0f)) / 12.0f;
  // Twelve notes halve the period: n = 49, f = 0 gives 13.375 * 2^7 = 1712.
  const float period = 13.375f * std::pow(2.0f, exponent);
  return static_cast<int32_t>(period);
}

int32_t TVexoXMModule::PeriodToNote(int32_t period, int32_t f) const {
  for (int32_t n = 1; n <= 119; ++n) {
    const int32_t notePeriod = NoteToPeriod(n, f);
    // Periods fall as notes rise, so a period between two notes yields the higher one: linear 4600
    // gives 49.
    if (notePeriod > 0 && period >= notePeriod) return n;
  }
  return 120;
}

int32_t TVexoXMModule::PeriodToFrequency(int32_t period, int32_t delta) const {
  if (LinearFrequencies) {
    const float exponent = static_cast<float>(4608 - period + delta) / 768.0f;
    return RoundToInt32(8363.0f * std::pow(2.0f, exponent));
  }
  const int32_t divisor = period + delta;
  if (divisor == 0) return 1;
  return 15173456 / divisor;
}
