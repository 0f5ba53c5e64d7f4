// Emulated frames per second with a busy program (multicolour bitmap, eight sprites, a
// raster interrupt every 8 lines), and the heap allocations a frame makes (must be 0); the
// same with drive 8 as hardware beside it (its processor reading the disk under a timer
// interrupt), against the C64 alone as it runs with the DOS-level drive. "x real time" is
// frames per second over the PAL rate.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

#include "emulator/chips/C64Board.h"
#include "emulator/drive/hardware/TrueDrive.h"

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

constexpr double PalFramesPerSecond = 985248.0 / (312 * 63);

std::vector<uint8_t> FileBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BusyFrames(benchmark::State& state, bool trueDrive) {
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
  std::unique_ptr<emulator::TrueDrive> drive;
  emulator::D64Image image;
  if (trueDrive) {
    drive = std::make_unique<emulator::TrueDrive>(*board);
    if (!drive->LoadRom(FileBytes(BENCH_DRIVE_ROM), &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    drive->Disk = emulator::GcrDisk::FromD64(image);
    drive->Drive.Mechanics.Insert(&drive->Disk, true);
  }
  board->Reset();
  if (drive) drive->Drive.Cpu.PC = 0xC012;  // reads the disk under a timer interrupt
  for (int i = 0; i < 5; ++i) board->RunFrame();

  uint64_t allocationsBefore = Allocations;
  for (auto _ : state) {
    board->RunFrame();
    benchmark::DoNotOptimize(board->Frame());
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["x real time"] = benchmark::Counter(static_cast<double>(state.iterations()) / PalFramesPerSecond,
                                                     benchmark::Counter::kIsRate);
  state.counters["allocations/frame"] =
      static_cast<double>(Allocations - allocationsBefore) / static_cast<double>(state.iterations());
  if (drive && drive->Drive.Cycles() < board->Cycle) state.SkipWithError("the drive did not keep up");
}

void BM_BusyFrame(benchmark::State& state) { BusyFrames(state, false); }
void BM_BusyFrameWithTrueDrive(benchmark::State& state) { BusyFrames(state, true); }
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BusyFrameWithTrueDrive)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
