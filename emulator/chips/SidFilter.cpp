#include "emulator/chips/SidFilter.h"

#include <cmath>

namespace emulator {

namespace {
constexpr double ChipClock = 985248.0;
constexpr double Pi = 3.14159265358979323846;

double Logistic(double x) {
  return 1.0 / (1.0 + std::exp(-(x - 1150.0) / 220.0));
}
}  // namespace

double SidFilter::CutoffHz(SidModel model, uint16_t cutoff) {
  const double fc = cutoff & 0x7FF;
  if (model == SidModel::Mos8580) return 30.0 + fc * 5.85;  // about 30 Hz to 12 kHz
  // 6581: flat near 200 Hz over the low values, steep in the middle, about 12 kHz at the top.
  const double low = Logistic(0), high = Logistic(2047);
  return 200.0 + 11800.0 * (Logistic(fc) - low) / (high - low);
}

void SidFilter::SetModel(SidModel model) {
  Model = model;
  Update();
}

void SidFilter::SetCutoff(uint16_t cutoff) {
  Cutoff = cutoff & 0x7FF;
  Update();
}

void SidFilter::SetResonance(uint8_t resonance) {
  Resonance = resonance & 0x0F;
  Update();
}

void SidFilter::Reset() {
  Cutoff = 0;
  Resonance = 0;
  Mode = 0;
  Low = Band = 0;
  Update();
}

void SidFilter::FlushTiny() {
  if (std::fabs(Low) < 1e-20f) Low = 0;
  if (std::fabs(Band) < 1e-20f) Band = 0;
}

void SidFilter::Update() {
  W = static_cast<float>(2.0 * Pi * CutoffHz(Model, Cutoff) / ChipClock);
  // Q from 0.707 at resonance 0; the 8580 rings harder at the top than the 6581.
  const double topQ = Model == SidModel::Mos8580 ? 4.0 : 2.5;
  const double q = 0.707 + (topQ - 0.707) * Resonance / 15.0;
  Damping = static_cast<float>(1.0 / q);
}

}  // namespace emulator
