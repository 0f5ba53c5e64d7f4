// Frames per second of the recorder's stages at 1024 x 768 on a picture that moves like the
// show's: a gradient with a bright square crossing it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "recorder/WebmRecorder.h"
#include "recorder/Yuv420.h"

namespace {

constexpr int Width = 1024, Height = 768, Fps = 60;

// The buffer must already hold Width * Height * 4 bytes; nothing here resizes it.
void Paint(std::vector<std::uint8_t>& rgba, int frame) {
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      std::uint8_t* p = &rgba[(static_cast<size_t>(y) * Width + x) * 4];
      // The square is 127 pixels wide and its centre moves 7 pixels a frame: frame 10 puts it at x
      // = 70, and from frame 147 on it starts again at the left.
      const bool square = std::abs(x - (frame * 7) % Width) < 64 && std::abs(y - Height / 2) < 64;
      // The divisors keep the gradient inside a byte: 1023 / 4 and 767 / 3 both give 255.
      p[0] = square ? 250 : static_cast<std::uint8_t>(x / 4);
      p[1] = square ? 240 : static_cast<std::uint8_t>(y / 3);
      p[2] = static_cast<std::uint8_t>((x + y + frame) / 8);
      p[3] = 255;
    }
}

void BM_RgbaToI420(benchmark::State& state) {
  std::vector<std::uint8_t> rgba(static_cast<size_t>(Width) * Height * 4);
  Paint(rgba, 0);
  recorder::Yuv420Frame yuv;
  yuv.resize(Width, Height);
  for (auto _ : state) {
    recorder::rgbToYuv420(rgba.data(), Width * 4, 4, yuv);
    benchmark::DoNotOptimize(yuv.u.data());
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RgbaToI420)->Unit(benchmark::kMillisecond);

// A whole recorded frame: picture, its 800 samples of sound, the file written to /tmp.
void BM_RecordedFrame(benchmark::State& state) {
  // All 60 pictures, about 3 MB each, are painted before the loop, so that the timing covers the
  // recorder and not the painting.
  std::vector<std::vector<std::uint8_t>> pictures(
      60, std::vector<std::uint8_t>(static_cast<size_t>(Width) * Height * 4));
  for (int n = 0; n < 60; ++n) Paint(pictures[n], n);
  // Two values per sample time, one for each channel; addAudio is therefore given 800 and not
  // 1600.
  std::vector<std::int16_t> sound(800 * 2);
  for (size_t i = 0; i < sound.size(); ++i) sound[i] = static_cast<std::int16_t>(6000 * std::sin(i * 0.03));
  const std::string path = "/tmp/recorder-bench-" + std::to_string(getpid()) + ".webm";
  recorder::WebmRecorder recorder;
  if (!recorder.open(path, {Width, Height, Fps, 2})) {
    state.SkipWithError(recorder.error().c_str());
    return;
  }
  int frame = 0;
  for (auto _ : state) {
    recorder.addFrame(pictures[frame % 60].data(), Width * 4, 4);
    recorder.addAudio(sound.data(), 800);
    ++frame;
  }
  // Comes after the loop, so ending the recording is not part of the timed frames.
  recorder.abandon();
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["x real time"] =
      benchmark::Counter(static_cast<double>(state.iterations()) / Fps, benchmark::Counter::kIsRate);
}
// 240 frames are four seconds of video at 60 a second, and four rounds through the prepared
// pictures.
BENCHMARK(BM_RecordedFrame)->Unit(benchmark::kMillisecond)->Iterations(240);

}  // namespace

BENCHMARK_MAIN();
