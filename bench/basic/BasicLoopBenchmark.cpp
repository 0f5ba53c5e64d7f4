// A BASIC loop typed into the emulated machine with the project's ROMs and RUN: the
// counters give the emulated time it takes (frames of 1/50.125 s), the wall time is the
// emulator's.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "emulator/C64Board.h"

namespace {

std::vector<uint8_t> ReadRom(const char* name) {
  std::ifstream in(std::string(BENCH_ROM_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr double FramesPerSecond = 985248.0 / (312 * 63);

// Types text through the KERNAL key buffer ($0277, count in $C6).
void Type(emulator::C64Board& board, const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    size_t n = std::min<size_t>(text.size() - at, 10);
    for (size_t i = 0; i < n; ++i) board.Memory.Ram[0x0277 + i] = static_cast<uint8_t>(text[at + i]);
    board.Memory.Ram[0xC6] = static_cast<uint8_t>(n);
    at += n;
    for (int f = 0; f < 100 && board.Memory.Ram[0xC6] != 0; ++f) board.RunFrame();
  }
}

// Frames from the start of RUN until the program is back in direct mode (line number high
// byte $FF);
// -1 when the ROMs are missing.
int FramesToRun(const std::string& program, std::string* error) {
  auto basic = ReadRom("basic.bin"), kernal = ReadRom("kernal.bin"), character = ReadRom("char.bin");
  auto board = std::make_unique<emulator::C64Board>();
  if (!board->SetRoms({basic, kernal, character}, error)) return -1;
  board->Reset();
  for (int f = 0; f < 120; ++f) board->RunFrame();
  Type(*board, program + "RUN\r");
  for (int f = 0; f < 50 && board->Memory.Ram[0x3A] == 0xFF; ++f) board->RunFrame();  // RUN starts
  int frames = 0;
  while (board->Memory.Ram[0x3A] != 0xFF && frames < 50 * 3600) {
    board->RunFrame();
    ++frames;
  }
  return frames;
}

void RunProgram(benchmark::State& state, const std::string& program) {
  for (auto _ : state) {
    std::string error;
    int frames = FramesToRun(program, &error);
    if (frames < 0) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.counters["emulated_frames"] = frames;
    state.counters["emulated_seconds"] = frames / FramesPerSecond;
  }
}

// A function called 2000 times in a loop: the loop's emulated time, and the emulated
// cycles one call costs (the same loop without the call subtracted).
void RunFunctionLoop(benchmark::State& state, const std::string& call) {
  constexpr int Calls = 2000;
  constexpr double CyclesPerFrame = 312 * 63;
  for (auto _ : state) {
    std::string error;
    int with = FramesToRun("10 FOR I=1 TO 2000:A=A+" + call + ":NEXT\r", &error);
    int without = FramesToRun("10 FOR I=1 TO 2000:A=A+I:NEXT\r", &error);
    if (with < 0 || without < 0) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.counters["emulated_seconds"] = with / FramesPerSecond;
    state.counters["cycles_per_call"] = (with - without) * CyclesPerFrame / Calls;
  }
}

void BM_ArithmeticLoop(benchmark::State& state) {
  RunProgram(state, "10 FOR I=1 TO 2000:A=A+I*2/3:NEXT\r");
}
BENCHMARK(BM_ArithmeticLoop)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StringLoop(benchmark::State& state) {
  RunProgram(state, "10 FOR I=1 TO 500:A$=A$+\"X\":IF LEN(A$)>200 THEN A$=\"\"\r20 NEXT\r");
}
BENCHMARK(BM_StringLoop)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SinLoop(benchmark::State& state) {
  RunFunctionLoop(state, "SIN(I)");
}
BENCHMARK(BM_SinLoop)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SqrLoop(benchmark::State& state) {
  RunFunctionLoop(state, "SQR(I)");
}
BENCHMARK(BM_SqrLoop)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PowerLoop(benchmark::State& state) {
  RunFunctionLoop(state, "I^1.5");
}
BENCHMARK(BM_PowerLoop)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
