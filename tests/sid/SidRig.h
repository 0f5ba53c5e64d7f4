#pragma once
// A SID on its own clock for tests: register writes at the current cycle, runs of cycles, and
// rendered sound with its spectrum.
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

#include "emulator/chips/Sid6581.h"

namespace sidtest {

constexpr double Clock = 985248.0;
constexpr int Rate = 48000;

// The frequency register value for a tone of `hz`.
inline uint16_t FrequencyValue(double hz) {
  return uint16_t(std::lround(hz * 16777216.0 / Clock));
}

struct SidRig {
  emulator::Sid6581 Sid;
  uint64_t Now = 0;

  explicit SidRig(emulator::SidModel model = emulator::SidModel::Mos6581) {
    Sid.SetModel(model);
    Sid.Reset();
  }
  void Poke(int reg, int value) { Sid.Write(uint16_t(0xD400 + reg), uint8_t(value), Now); }
  uint8_t Peek(int reg) { return Sid.Read(uint16_t(0xD400 + reg), Now); }
  void Run(uint64_t cycles) { Now += cycles; }
  void SetFrequency(int voice, uint16_t value) {
    Poke(voice * 7, value & 0xFF);
    Poke(voice * 7 + 1, value >> 8);
  }
  // Sound at 48 kHz: `count` samples after `skip` seconds of settling.
  std::vector<double> Render(size_t count, double skip = 0.1) {
    Sid.SetOutputRate(Rate, Now);
    std::vector<double> out;
    std::vector<int16_t> chunk(4096);
    const size_t skipSamples = size_t(skip * Rate);
    while (out.size() < count + skipSamples) {
      Run(20000);
      Sid.CatchUp(Now);
      size_t n;
      while ((n = Sid.TakeSamples(chunk.data(), chunk.size())) > 0)
        for (size_t i = 0; i < n; ++i) out.push_back(chunk[i] / 32768.0);
    }
    return {out.begin() + long(skipSamples), out.begin() + long(skipSamples + count)};
  }
};

// Magnitude spectrum of a Hann-windowed block (size a power of two), bins of Rate/size Hz.
inline std::vector<double> Spectrum(const std::vector<double>& samples) {
  const size_t n = samples.size();
  std::vector<std::complex<double>> a(n);
  for (size_t i = 0; i < n; ++i) a[i] = samples[i] * (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n)));
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> w = std::polar(1.0, -2 * M_PI / double(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> wk = 1;
      for (size_t k = 0; k < len / 2; ++k, wk *= w) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wk;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
  std::vector<double> mag(n / 2);
  for (size_t i = 0; i < n / 2; ++i) mag[i] = std::abs(a[i]) * 4.0 / double(n);  // a full-scale sine: 1
  return mag;
}

inline double BinHz(size_t size) {
  return double(Rate) / double(size);
}

// The strongest peak between lowHz and highHz, refined between bins (log-parabola).
inline double PeakHz(const std::vector<double>& mag, size_t size, double lowHz, double highHz) {
  size_t best = 0;
  for (size_t i = size_t(lowHz / BinHz(size)); i < size_t(highHz / BinHz(size)) && i + 1 < mag.size(); ++i)
    if (best == 0 || mag[i] > mag[best]) best = i;
  const double a = std::log(mag[best - 1]), b = std::log(mag[best]), c = std::log(mag[best + 1]);
  const double offset = 0.5 * (a - c) / (a - 2 * b + c);
  return (double(best) + offset) * BinHz(size);
}

// The largest magnitude within +-widthHz of hz.
inline double LevelAt(const std::vector<double>& mag, size_t size, double hz, double widthHz = 3) {
  double level = 0;
  for (long i = long((hz - widthHz) / BinHz(size)); i <= long((hz + widthHz) / BinHz(size)); ++i)
    if (i > 0 && size_t(i) < mag.size()) level = std::max(level, mag[size_t(i)]);
  return level;
}

}  // namespace sidtest
