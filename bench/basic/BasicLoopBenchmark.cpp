// A BASIC loop typed into the emulated machine with the project's ROMs and RUN: the
// counters give the emulated time it takes (frames of 1/50.125 s), the wall time is the
// emulator's.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "emulator/chips/C64Board.h"

namespace {

std::vector<uint8_t> ReadRom(const char* name) {
  std::ifstream in(std::string(BENCH_ROM_DIR "/") + name, std::ios::binary);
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

// The Rugg/Feldman BASIC benchmarks (BM1-BM8, Kilobaud, June 1977), as magazines and books ran
// them on many machines, against the Commodore 64's times as those tables print them (seconds,
// to a tenth). Ours are timed with the jiffy clock TI ($A0-$A2, 60 per second) from RUN to
// READY. A category is the difference of two benchmarks where the program adds one feature.
struct RuggFeldman {
  const char* Name;
  const char* Program;
  double RealSeconds;
  int Base = -1;  // the benchmark this one adds its feature to (category = the difference)
};

// Lines shared by BM3-BM7; each adds to the one before.
#define BM_HEAD "200 K=0\r300 K=K+1\r"
#define BM_TAIL "400 IF K<1000 THEN 300\r"
const RuggFeldman Benchmarks[] = {
    {"BM1_EmptyForLoop", "200 FOR K=1 TO 1000\r300 NEXT K\r", 1.2},
    {"BM2_GotoAndIf", BM_HEAD BM_TAIL, 9.3},
    {"BM3_Arithmetic", BM_HEAD "340 A=K/K*K+K-K\r" BM_TAIL, 17.6},
    {"BM4_ArithmeticWithConstants", BM_HEAD "340 A=K/2*3+4-5\r" BM_TAIL, 19.5},
    {"BM5_GosubReturn", BM_HEAD "340 A=K/2*3+4-5\r350 GOSUB 700\r" BM_TAIL "700 RETURN\r", 21.0, 3},
    {"BM6_InnerForLoop",
     "250 DIM M(5)\r" BM_HEAD "340 A=K/2*3+4-5\r350 GOSUB 700\r360 FOR L=1 TO 5\r380 NEXT L\r" BM_TAIL
     "700 RETURN\r",
     29.5, 4},
    {"BM7_NumericArray",
     "250 DIM M(5)\r" BM_HEAD
     "340 A=K/2*3+4-5\r350 GOSUB 700\r360 FOR L=1 TO 5\r370 M(L)=A\r380 NEXT L\r" BM_TAIL "700 RETURN\r",
     47.5, 5},
    {"BM8_Transcendental",
     "200 K=0\r300 K=K+1\r330 A=K^2\r340 B=LOG(K)\r350 C=SIN(K)\r400 IF K<100 THEN 300\r", 11.3},
};

// Jiffies of TI from RUN to READY.
int JiffiesToRun(const std::string& program, std::string* error) {
  auto basic = ReadRom("basic.bin"), kernal = ReadRom("kernal.bin"), character = ReadRom("char.bin");
  auto board = std::make_unique<emulator::C64Board>();
  if (!board->SetRoms({basic, kernal, character}, error)) return -1;
  board->Reset();
  for (int f = 0; f < 120; ++f) board->RunFrame();
  Type(*board, program + "RUN\r");
  auto& ram = board->Memory.Ram;
  auto ti = [&] { return ram[0xA0] << 16 | ram[0xA1] << 8 | ram[0xA2]; };
  // step to the moment RUN starts, so the clock is read at the first statement
  while (ram[0x3A] == 0xFF && board->Cycle < 985248ull * 60) board->Cpu.Step();
  int start = ti();
  while (ram[0x3A] != 0xFF && board->Cycle < 985248ull * 600) board->Cpu.Step();
  return ti() - start;
}

void RunRuggFeldman(benchmark::State& state, const RuggFeldman& bm) {
  for (auto _ : state) {
    std::string error;
    int jiffies = JiffiesToRun(bm.Program, &error);
    int baseJiffies = bm.Base < 0 ? 0 : JiffiesToRun(Benchmarks[bm.Base].Program, &error);
    if (jiffies < 0 || baseJiffies < 0) {
      state.SkipWithError(error.c_str());
      return;
    }
    double seconds = jiffies / 60.0;
    state.counters["seconds"] = seconds;
    state.counters["real_c64_seconds"] = bm.RealSeconds;
    state.counters["percent_of_real_time"] = 100.0 * seconds / bm.RealSeconds;
    if (bm.Base >= 0) {
      // what this benchmark adds (GOSUB/RETURN, an inner FOR loop, array stores) on its own
      double added = seconds - baseJiffies / 60.0,
             realAdded = bm.RealSeconds - Benchmarks[bm.Base].RealSeconds;
      state.counters["added_seconds"] = added;
      state.counters["real_added_seconds"] = realAdded;
      state.counters["added_percent_of_real"] = 100.0 * added / realAdded;
    }
  }
}

// Categories that the benchmarks above do not cover: 1000 calls each, our time alone. No
// published table times these lines on a C64, and a figure of our own would need the
// original ROMs, which this project does not run: the output says so rather than show a
// made-up reference.
void RunTimedOnly(benchmark::State& state, const std::string& program) {
  for (auto _ : state) {
    std::string error;
    int jiffies = JiffiesToRun(program, &error);
    if (jiffies < 0) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.counters["seconds"] = jiffies / 60.0;
    state.SetLabel("no real-C64 reference (none published for this line)");
  }
}

void BM_DefFnCalls(benchmark::State& state) {
  RunTimedOnly(state, "10 DEF FN F(X)=X*2+1\r20 FOR K=1 TO 1000:A=FN F(K):NEXT\r");
}
BENCHMARK(BM_DefFnCalls)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StringFunctions(benchmark::State& state) {
  RunTimedOnly(state, "10 A$=\"HELLO WORLD\"\r20 FOR K=1 TO 1000:B$=LEFT$(A$,5)+RIGHT$(A$,5):NEXT\r");
}
BENCHMARK(BM_StringFunctions)->Iterations(1)->Unit(benchmark::kMillisecond);

const bool Registered = [] {
  for (const auto& bm : Benchmarks)
    benchmark::RegisterBenchmark(bm.Name, [&bm](benchmark::State& state) { RunRuggFeldman(state, bm); })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
