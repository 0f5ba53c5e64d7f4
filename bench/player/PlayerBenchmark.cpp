// Frames rendered per second, 44100 Hz stereo, in each interpolation mode of the player on one
// dense 12-channel song, and the allocations made while rendering (none are allowed); the
// closing table gives each mode's speed as a multiple of real time.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "player/VexoXM.h"
#include "player/testsong/DenseSong.h"

// Every allocation of the process is counted, so that the player's rendering can show that it
// allocates nothing.
namespace {
std::atomic<long long> Allocations{0};
}  // namespace

// The replacement pair below allocates with malloc and frees with free, which is matched.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
  Allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

constexpr int32_t Rate = 44100;
constexpr int32_t Frames = 2048;
const char* const ModeNames[TVexoXM::InterpolationModes] = {"none", "linear", "cubic spline", "windowed FIR"};

const std::vector<uint8_t>& Song() {
  static const std::vector<uint8_t> bytes = densesong::BuildXMFile(12, 6);
  return bytes;
}

void VexoXM(benchmark::State& state) {
  TVexoXM player(Rate, Frames, true);
  player.InterpolationMode = static_cast<uint8_t>(state.range(0));
  if (!player.Module->LoadFromMemory(Song().data(), Song().size())) {
    state.SkipWithError("the song does not load");
    return;
  }
  player.Rewind();
  std::vector<int16_t> out(Frames * 2);
  const long long allocationsBefore = Allocations.load();
  for (auto _ : state) {
    player.FillBuffer(out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["allocations"] = static_cast<double>(Allocations.load() - allocationsBefore);
  const double frames = static_cast<double>(state.iterations()) * Frames;
  state.counters["frames_per_second"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  state.counters["x_real_time"] = benchmark::Counter(frames / Rate, benchmark::Counter::kIsRate);
}

void RegisterModes() {
  for (int mode = 0; mode < TVexoXM::InterpolationModes; ++mode)
    benchmark::RegisterBenchmark(("VexoXM/interpolation:" + std::to_string(mode)).c_str(), VexoXM)
        ->Arg(mode)
        ->MinTime(1.0);
}

// Keeps every run's rate so that the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      auto it = run.counters.find("frames_per_second");
      if (it != run.counters.end()) Rates[run.benchmark_name()] = it->second.value;
    }
  }
  std::map<std::string, double> Rates;
};

}  // namespace

int main(int argc, char** argv) {
  RegisterModes();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nframes per second at %d Hz stereo, and as a multiple of real time\n", Rate);
  for (int mode = 0; mode < TVexoXM::InterpolationModes; ++mode) {
    const std::string name =
        "VexoXM/interpolation:" + std::to_string(mode) + "/" + std::to_string(mode) + "/min_time:1.000";
    if (!reporter.Rates.count(name)) continue;
    const double rate = reporter.Rates[name];
    std::printf("interpolation %d (%-12s): %12.0f frames/s = %7.1f x real time\n", mode, ModeNames[mode],
                rate, rate / Rate);
  }
  benchmark::Shutdown();
  return 0;
}
