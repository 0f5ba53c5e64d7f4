// The resonant filter's cutoff frequency and coefficients (4096 = 1.0).
#include <cmath>

#include "player/VexoXMModule.h"

namespace {

// Turns a channel's cutoff and resonance into filter coefficients. UpdateFilter limits the
// resonance, takes a frequency from CutoffToFrequency and stores the rounded results in the
// channel, then marks the filter as enabled.
int32_t Clamp(int32_t value, int32_t low, int32_t high) {
  return value < low ? low : (value > high ? high : value);
}

// Nearest integer, halves to even; NaN and values beyond int32 cannot occur with a real
// sample rate, but must not fault when there is none.
int32_t RoundCoefficient(double value) {
  // NaN is the one value that differs from itself.
  if (!(value == value)) return 0;
  if (value > 2147483647.0) return INT32_MAX;
  if (value < -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(std::nearbyint(value));
}

}  // namespace

int32_t TVexoXMChannel::CutoffToFrequency(int32_t cutoff, int32_t modifier) {
  const int32_t c = Clamp(cutoff, 0, 127);
  const float divisor = Module->ExtendedFilterRange ? 10240.0f : 12288.0f;
  // Cutoff 127 with modifier 256 and divisor 12288 gives about 5.54 octaves above 110 Hz, near 5.1
  // kHz.
  const float e = static_cast<float>(c * (modifier + 256)) / divisor + 0.25f;
  const float hz = 110.0f * std::pow(2.0f, e);
  const int32_t f = static_cast<int32_t>(std::nearbyint(hz));
  if (f < 120) return 120;
  if (f > 20000) return 20000;
  // Holds the cutoff to half the sample rate.
  if (Module->SampleRate < 2 * f) return Module->SampleRate / 2;
  return f;
}

void TVexoXMChannel::UpdateFilter(bool resetHistory) {
  FilterResonance = Clamp(FilterResonance, 0, 127);
  const int32_t fc = CutoffToFrequency(FilterCutoff, 256);
  const double w = 6.28318530716 / Module->SampleRate * fc;
  const float exponent = -(static_cast<float>(FilterResonance) * 0.1875f) / 20.0f;
  // Resonance 0 gives 2 and 127 about 0.13; a smaller value means less damping.
  const double d = 2.0f * std::pow(10.0f, exponent);
  double e = (1.0 - d) * w;
  if (e > 2.0) e = 2.0;
  const double dd = (d - e) / w;
  const double ee = 1.0 / (w * w);
  const double q = 1.0 + dd + ee;
  const double a0 = 1.0 / q;
  const double b0 = (2.0 * ee + dd) / q;
  const double b1 = -ee / q;
  if (FilterMode == 0 || FilterMode == 1) {
    FilterA0 = RoundCoefficient(4096.0 * (FilterMode == 0 ? a0 : 1.0 - a0));
    FilterB0 = RoundCoefficient(4096.0 * b0);
    FilterB1 = RoundCoefficient(4096.0 * b1);
  }
  // Clearing the history under a sounding voice would make its output jump, so the caller decides.
  if (resetHistory)
    for (int32_t& h : FilterHistory) h = 0;
  FilterEnabled = 1;
}
