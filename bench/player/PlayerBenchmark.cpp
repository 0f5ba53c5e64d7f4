// Frames rendered per second, 44100 Hz stereo, for each interpolation mode of our player and
// for libopenmpt with the matching interpolation filter length (1, 2, 4, 8 taps), on one dense
// 12-channel song; the closing table gives the ratios ours / libopenmpt.
#include <benchmark/benchmark.h>

#include <libopenmpt/libopenmpt.hpp>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "player/VexoXM.h"
#include "tests/player/DenseSong.h"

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
const int Taps[4] = {1, 2, 4, 8};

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
  state.counters["frames_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * Frames, benchmark::Counter::kIsRate);
}

void OpenMPT(benchmark::State& state) {
  std::ostringstream log;
  openmpt::module module(Song().data(), Song().size(), log);
  module.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, Taps[state.range(0)]);
  module.set_repeat_count(-1);
  std::vector<int16_t> out(Frames * 2);
  for (auto _ : state) {
    if (module.read_interleaved_stereo(Rate, Frames, out.data()) == 0) module.set_position_seconds(0);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["frames_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * Frames, benchmark::Counter::kIsRate);
}

// Each of our modes runs right next to its libopenmpt counterpart, so that a change in the
// machine's load between the two runs of a pair is as small as it can be.
void RegisterPairs() {
  for (int mode = 3; mode >= 0; --mode) {
    benchmark::RegisterBenchmark(("VexoXM/interpolation:" + std::to_string(mode)).c_str(), VexoXM)
        ->Arg(mode)
        ->MinTime(1.0);
    benchmark::RegisterBenchmark(("OpenMPT/taps:" + std::to_string(Taps[mode])).c_str(), OpenMPT)
        ->Arg(mode)
        ->MinTime(1.0);
  }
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
  RegisterPairs();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nframes per second, ours / libopenmpt\n");
  for (int mode = 0; mode < 4; ++mode) {
    const std::string ours =
        "VexoXM/interpolation:" + std::to_string(mode) + "/" + std::to_string(mode) + "/min_time:1.000";
    const std::string theirs =
        "OpenMPT/taps:" + std::to_string(Taps[mode]) + "/" + std::to_string(mode) + "/min_time:1.000";
    if (!reporter.Rates.count(ours) || !reporter.Rates.count(theirs)) continue;
    std::printf("interpolation %d vs %d taps: %12.0f / %12.0f = %.2f\n", mode, Taps[mode],
                reporter.Rates[ours], reporter.Rates[theirs], reporter.Rates[ours] / reporter.Rates[theirs]);
  }
  benchmark::Shutdown();
  return 0;
}
