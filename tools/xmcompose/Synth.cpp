// Tonal waves are built from their harmonic series up to a limit, so they stay clean when the
// player transposes them up several octaves; one cycle is 256 frames long.
#include "tools/xmcompose/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace xmcompose {
namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double XMBaseRate = 8363.0;  // the rate at which an untransposed sample plays C-4
constexpr double MiddleC = 261.6255653;
constexpr int32_t CycleFrames = 256;
constexpr double DrumRate = 44100.0;

// Relative note and finetune so that the sample's natural pitch (or rate) lands where wanted.
void Tune(SampleData& sample, double semitonesAboveBase) {
  const int32_t whole = static_cast<int32_t>(std::lround(semitonesAboveBase));
  sample.RelativeNote = whole;
  sample.Finetune =
      std::clamp(static_cast<int32_t>(std::lround((semitonesAboveBase - whole) * 128.0)), -128, 127);
}

void TuneTonal(SampleData& sample, int32_t cycleFrames) {
  // The rate that makes one cycle last one period of middle C.
  Tune(sample, 12.0 * std::log2(MiddleC * cycleFrames / XMBaseRate));
}

std::vector<int16_t> ToPcm(const std::vector<double>& wave, double peak) {
  double top = 1e-9;
  for (double v : wave) top = std::max(top, std::abs(v));
  std::vector<int16_t> pcm(wave.size());
  for (size_t i = 0; i < wave.size(); ++i)
    pcm[i] = static_cast<int16_t>(std::lround(std::clamp(wave[i] / top * peak, -32767.0, 32767.0)));
  return pcm;
}

// One cycle from harmonic amplitudes a(k) (sine terms), k = 1..harmonics.
std::vector<double> Additive(int32_t frames, int32_t harmonics,
                             const std::function<double(int32_t)>& amplitude) {
  std::vector<double> wave(frames, 0.0);
  for (int32_t k = 1; k <= harmonics; ++k) {
    const double a = amplitude(k);
    if (a == 0) continue;
    // Soften the top harmonics a little so the cycle rings less.
    const double taper = std::cos(0.5 * Pi * (k - 1) / harmonics);
    for (int32_t i = 0; i < frames; ++i) wave[i] += a * taper * std::sin(2 * Pi * k * i / frames);
  }
  return wave;
}

SampleData Looped(const std::vector<double>& cycle, double peak) {
  SampleData s;
  s.Data = ToPcm(cycle, peak);
  s.Loop = true;
  s.LoopStart = 0;
  s.LoopLength = static_cast<uint32_t>(s.Data.size());
  return s;
}

SampleData Pulse(double duty) {
  // Fourier series of a pulse wave: (2/(k pi)) sin(k pi duty) cos(k w t - k pi duty), written as
  // a sum of sines by shifting the cycle afterwards.
  std::vector<double> cycle(CycleFrames, 0.0);
  const int32_t harmonics = 48;
  for (int32_t k = 1; k <= harmonics; ++k) {
    const double a = 2.0 / (k * Pi) * std::sin(k * Pi * duty);
    const double taper = std::cos(0.5 * Pi * (k - 1) / harmonics);
    for (int32_t i = 0; i < CycleFrames; ++i)
      cycle[i] += a * taper * std::cos(2 * Pi * k * (static_cast<double>(i) / CycleFrames - duty / 2));
  }
  SampleData s = Looped(cycle, 26000);
  TuneTonal(s, CycleFrames);
  return s;
}

SampleData Saw() {
  SampleData s = Looped(Additive(CycleFrames, 48, [](int32_t k) { return (k % 2 ? 1.0 : -1.0) / k; }), 26000);
  TuneTonal(s, CycleFrames);
  return s;
}

SampleData Triangle() {
  SampleData s = Looped(Additive(CycleFrames, 31,
                                 [](int32_t k) {
                                   if (k % 2 == 0) return 0.0;
                                   return ((k / 2) % 2 ? -1.0 : 1.0) / (k * k);
                                 }),
                        28000);
  TuneTonal(s, CycleFrames);
  return s;
}

// Bass: a saw with a touch of square below it, fewer harmonics so it stays round.
SampleData Bass() {
  SampleData s = Looped(Additive(CycleFrames, 24,
                                 [](int32_t k) {
                                   double saw = (k % 2 ? 1.0 : -1.0) / k;
                                   double square = k % 2 ? 1.0 / k : 0.0;
                                   return 0.6 * saw + 0.5 * square;
                                 }),
                        27000);
  TuneTonal(s, CycleFrames);
  return s;
}

// Pad: three saws a few cents apart, each a whole number of cycles inside the loop, so the
// loop joins without a click while the voices beat slowly against each other.
SampleData Pad() {
  const int32_t loop = 256 * 64;
  const int32_t cycles[3] = {64, 63, 65};  // the same loop holds 64, 63 and 65 cycles
  std::vector<double> wave(loop, 0.0);
  for (int32_t c : cycles) {
    for (int32_t k = 1; k <= 20; ++k) {
      const double a = 1.0 / k * std::pow(0.86, k);
      for (int32_t i = 0; i < loop; ++i)
        wave[i] += a * std::sin(2 * Pi * k * c * static_cast<double>(i) / loop);
    }
  }
  SampleData s = Looped(wave, 24000);
  TuneTonal(s, loop / 64);
  return s;
}

struct Noise {
  uint32_t State = 0x12345678u;
  double Next() {
    State = State * 1664525u + 1013904223u;
    return static_cast<double>(State >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
  }
};

SampleData OneShot(const std::vector<double>& wave, double peak) {
  SampleData s;
  s.Data = ToPcm(wave, peak);
  Tune(s, 12.0 * std::log2(DrumRate / XMBaseRate));
  return s;
}

SampleData Kick() {
  const int32_t frames = static_cast<int32_t>(0.38 * DrumRate);
  std::vector<double> wave(frames);
  double phase = 0;
  for (int32_t i = 0; i < frames; ++i) {
    const double t = i / DrumRate;
    const double freq = 46.0 + 120.0 * std::exp(-t / 0.028);
    phase += 2 * Pi * freq / DrumRate;
    const double body = std::sin(phase) * std::exp(-t / 0.20);
    const double click = t < 0.004 ? (1.0 - t / 0.004) * 0.5 : 0.0;
    wave[i] = std::tanh(1.6 * (body + click));
  }
  return OneShot(wave, 30000);
}

// Noise through a one-pole high-pass: brighter for hats, fuller for the snare.
std::vector<double> FilteredNoise(int32_t frames, double highpass, uint32_t seed) {
  Noise noise{seed};
  std::vector<double> out(frames);
  double previousIn = 0, previousOut = 0;
  for (int32_t i = 0; i < frames; ++i) {
    const double in = noise.Next();
    previousOut = highpass * (previousOut + in - previousIn);
    previousIn = in;
    out[i] = previousOut;
  }
  return out;
}

SampleData Snare() {
  const int32_t frames = static_cast<int32_t>(0.32 * DrumRate);
  std::vector<double> noise = FilteredNoise(frames, 0.75, 0x51a5e);
  std::vector<double> wave(frames);
  double phase = 0;
  for (int32_t i = 0; i < frames; ++i) {
    const double t = i / DrumRate;
    const double freq = 185.0 + 60.0 * std::exp(-t / 0.01);
    phase += 2 * Pi * freq / DrumRate;
    wave[i] = 0.9 * noise[i] * std::exp(-t / 0.075) + 0.7 * std::sin(phase) * std::exp(-t / 0.045);
  }
  return OneShot(wave, 28000);
}

SampleData Metal(double seconds, double decay, double peak, uint32_t seed) {
  const int32_t frames = static_cast<int32_t>(seconds * DrumRate);
  std::vector<double> noise = FilteredNoise(frames, 0.35, seed);
  std::vector<double> wave(frames);
  for (int32_t i = 0; i < frames; ++i) wave[i] = noise[i] * std::exp(-(i / DrumRate) / decay);
  return OneShot(wave, peak);
}

}  // namespace

SampleData SynthesizeWave(const std::string& wave) {
  if (wave == "pulse12") return Pulse(0.125);
  if (wave == "pulse25") return Pulse(0.25);
  if (wave == "pulse50") return Pulse(0.5);
  if (wave == "saw") return Saw();
  if (wave == "triangle") return Triangle();
  if (wave == "pad") return Pad();
  if (wave == "bass") return Bass();
  if (wave == "kick") return Kick();
  if (wave == "snare") return Snare();
  if (wave == "hat") return Metal(0.07, 0.016, 20000, 0x4a7);
  if (wave == "openhat") return Metal(0.40, 0.11, 20000, 0x0be7);
  return Metal(1.6, 0.55, 18000, 0xc7a5);  // crash
}

}  // namespace xmcompose
