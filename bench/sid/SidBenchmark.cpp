// One PAL frame (312 x 63 cycles, 19.95 ms of real time) of the SID: three voices playing
// through the filter, resampled to 48 kHz and drained, as c64emu runs it; and the chip without
// sound, as it runs in the show. "core_percent" is the share of one core at real time.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdint>

#include "emulator/chips/Sid6581.h"

namespace {

constexpr uint64_t FrameCycles = 312 * 63;
constexpr double FrameSeconds = double(FrameCycles) / emulator::Sid6581::ClockRate;

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void Setup(emulator::Sid6581& sid, uint64_t now) {
  const uint8_t registers[] = {0x45, 0x1D, 0x00, 0x08, 0x21, 0x09, 0xA0,  // voice 1: sawtooth 440 Hz
                               0x00, 0x30, 0x00, 0x06, 0x41, 0x22, 0xF5,  // voice 2: pulse
                               0x00, 0x08, 0x00, 0x00, 0x81, 0x00, 0xF0,  // voice 3: noise
                               0x00, 0x80, 0xF3, 0x1F};  // filter: low pass, resonant, voices 1 and 2
  for (int i = 0; i < 25; ++i) sid.Write(uint16_t(0xD400 + i), registers[i], now);
}

void Run(benchmark::State& state, int32_t rate) {
  emulator::Sid6581 sid;
  uint64_t now = 0;
  sid.SetOutputRate(rate, now);
  Setup(sid, now);
  int16_t samples[4096];
  const double start = ThreadCpuSeconds();
  for (auto _ : state) {
    now += FrameCycles;
    sid.Write(0xD400, uint8_t(now >> 8), now - FrameCycles / 2);  // a register write mid frame
    sid.CatchUp(now);
    benchmark::DoNotOptimize(sid.TakeSamples(samples, 4096));
  }
  const double used = ThreadCpuSeconds() - start;
  state.counters["core_percent"] = 100.0 * used / (FrameSeconds * double(state.iterations()));
}

void BM_SidFrameWithSound(benchmark::State& state) {
  Run(state, 48000);
}
void BM_SidFrameSilent(benchmark::State& state) {
  Run(state, 0);
}

BENCHMARK(BM_SidFrameWithSound)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SidFrameSilent)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
