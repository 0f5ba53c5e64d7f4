#pragma once
// From the chip clock (985248 Hz) to an audio rate in two stages. First a 80-tap FIR keeps
// 0-30 kHz and decimates by 8 (123156 Hz); then a 256-tap windowed sinc, whose phase is
// interpolated from a table, takes samples at the audio rate with its pass band ending just
// below half that rate. Both kernels are Kaiser-windowed for about 80 dB of stop band, so
// the chip's overtones above the audio band do not fold back. The tables are built once by
// Configure; Push allocates nothing.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace emulator {

class SidResampler {
 public:
  static constexpr int Decimation = 8;
  static constexpr int FirstTaps = 80;
  static constexpr int SecondTaps = 256;
  static constexpr int Phases = 128;

  void Configure(double inputRate, double outputRate);
  bool Configured() const { return !SecondKernel.empty(); }

  // One input sample; calls sink(float) for every output sample it completes.
  template <typename Sink>
  void Push(float x, Sink&& sink) {
    First[FirstPos] = First[FirstPos + FirstTaps] = x;
    if (++FirstPos == FirstTaps) FirstPos = 0;
    if (++FirstCount < Decimation) return;
    FirstCount = 0;
    PushSecond(Dot(&First[FirstPos], FirstKernel.data(), FirstTaps), sink);
  }

 private:
  template <typename Sink>
  void PushSecond(float x, Sink& sink) {
    Second[SecondPos] = Second[SecondPos + SecondTaps] = x;
    if (++SecondPos == SecondTaps) SecondPos = 0;
    Until -= 1.0;
    if (Until >= 1.0) return;
    // Due: the output lies `Until` (0..1) samples after the centre of the newest window.
    const double scaled = Until * Phases;
    int phase = static_cast<int>(scaled);
    if (phase >= Phases) phase = Phases - 1;
    const float weight = static_cast<float>(scaled - phase);
    const float* window = &Second[SecondPos];
    const float a = Dot(window, &SecondKernel[std::size_t(phase) * SecondTaps], SecondTaps);
    const float b = Dot(window, &SecondKernel[std::size_t(phase + 1) * SecondTaps], SecondTaps);
    sink(a + (b - a) * weight);
    Until += Step;
  }

  // Eight running sums, so the compiler may use vector registers without reordering sums.
  static float Dot(const float* a, const float* b, int n) {
    float s[8] = {};
    for (int i = 0; i < n; i += 8)
      for (int j = 0; j < 8; ++j) s[j] += a[i + j] * b[i + j];
    return ((s[0] + s[1]) + (s[2] + s[3])) + ((s[4] + s[5]) + (s[6] + s[7]));
  }

  std::vector<float> FirstKernel;
  std::vector<float> SecondKernel;  // (Phases + 1) rows of SecondTaps
  float First[2 * FirstTaps] = {};
  float Second[2 * SecondTaps] = {};
  int FirstPos = 0, FirstCount = 0, SecondPos = 0;
  double Step = 1;   // second-stage input samples per output sample
  double Until = 0;  // input samples until the next output is due
};

}  // namespace emulator
