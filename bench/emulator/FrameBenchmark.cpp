// Emulated frames per second with a busy program (multicolour bitmap, eight sprites, a
// raster interrupt every 8 lines), and the heap allocations a frame makes (must be 0).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

#include "emulator/chips/C64Board.h"

namespace {
std::atomic<uint64_t> Allocations{0};
}

void* operator new(std::size_t size) {
  ++Allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// The counting operator new above allocates with malloc, so free is the matching release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
#pragma GCC diagnostic pop

namespace {

void BM_BusyFrame(benchmark::State& state) {
  std::ifstream in(BENCH_BUSY_ROM, std::ios::binary);
  std::vector<uint8_t> kernal{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<uint8_t> basic(8192, 0), character(4096, 0x55);
  auto board = std::make_unique<emulator::C64Board>();
  std::string error;
  if (!board->SetRoms({basic, kernal, character}, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (int i = 0; i < 8 * 64; ++i) board->Memory.Ram[0x0800 + i] = static_cast<uint8_t>(i * 37 + 11);
  for (int i = 0; i < 8000; ++i) board->Memory.Ram[0x2000 + i] = static_cast<uint8_t>(i * 13);
  for (int i = 0; i < 1000; ++i) {
    board->Memory.Ram[0x0400 + i] = static_cast<uint8_t>(i * 7);
    board->Memory.ColourRam[i] = static_cast<uint8_t>(i & 15);
  }
  board->Reset();
  for (int i = 0; i < 5; ++i) board->RunFrame();

  uint64_t allocationsBefore = Allocations;
  for (auto _ : state) {
    board->RunFrame();
    benchmark::DoNotOptimize(board->Frame());
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["allocations/frame"] =
      static_cast<double>(Allocations - allocationsBefore) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
