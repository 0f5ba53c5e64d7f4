#include "emulator/chips/SidResampler.h"

#include <cmath>

namespace emulator {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double KaiserBeta = 8.0;

double BesselI0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 40; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
  }
  return sum;
}

// A low pass with its half-amplitude point at `cutoff` (in cycles per sample), at offset u
// samples from the kernel's centre, windowed over +-halfWidth.
double Kernel(double u, double cutoff, double halfWidth) {
  const double r = u / halfWidth;
  if (r <= -1 || r >= 1) return 0;
  const double x = 2 * cutoff * u;
  const double sinc = std::fabs(x) < 1e-12 ? 1.0 : std::sin(Pi * x) / (Pi * x);
  return 2 * cutoff * sinc * BesselI0(KaiserBeta * std::sqrt(1 - r * r)) / BesselI0(KaiserBeta);
}

}  // namespace

void SidResampler::Configure(double inputRate, double outputRate) {
  // First stage: pass 0..30 kHz, stop from 92 kHz, so nothing folds below 30 kHz at 123 kHz.
  FirstKernel.assign(FirstTaps, 0);
  double sum = 0;
  for (int i = 0; i < FirstTaps; ++i) {
    FirstKernel[i] = float(Kernel(i - (FirstTaps - 1) / 2.0, 61000.0 / inputRate, FirstTaps / 2.0));
    sum += FirstKernel[i];
  }
  for (float& k : FirstKernel) k = float(k / sum);

  // Second stage: half amplitude 1.3 kHz below the output's Nyquist frequency (at most 21 kHz),
  // so the stop band starts at it.
  const double rate = inputRate / Decimation;
  const double cutoff = std::fmin(outputRate / 2 - 1300.0, 21000.0) / rate;
  SecondKernel.assign(size_t(Phases + 1) * SecondTaps, 0);
  for (int p = 0; p <= Phases; ++p) {
    float* row = &SecondKernel[size_t(p) * SecondTaps];
    double rowSum = 0;
    for (int m = 0; m < SecondTaps; ++m) {
      row[m] = float(Kernel(double(p) / Phases + SecondTaps / 2 - 1 - m, cutoff, SecondTaps / 2.0));
      rowSum += row[m];
    }
    for (int m = 0; m < SecondTaps; ++m) row[m] = float(row[m] / rowSum);
  }
  Step = rate / outputRate;
  Until = SecondTaps;
  for (float& v : First) v = 0;
  for (float& v : Second) v = 0;
  FirstPos = FirstCount = SecondPos = 0;
}

}  // namespace emulator
