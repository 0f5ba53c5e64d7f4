/*
 * Times three uses of the DLL loader: bringing a library in and dropping it again, looking up one
 * export by name, and copying a frame's data out through a function that the library exports. Each
 * benchmark sets its own mapping name prefix before it loads anything, and reads the DLL into
 * memory ahead of the timed loop, so that disk access stays out of the figures.
 */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "loader/DLLLoader.h"
#include "loader/SharedBlock.h"
#include "platform/FileMapping.h"

namespace {

// Our own block, apart from any show running on this machine.
void UseBenchPrefix() {
  // The process id gives two benches running at once different block names.
  platform::FileMapping::SetNamePrefix("loaderbench" + std::to_string(getpid()));
}

TMemoryStream FileStream(const char* path) {
  TMemoryStream stream;
  stream.LoadFromFile(path);
  return stream;
}

void LoadAndUnloadSharedThing(benchmark::State& state) {
  UseBenchPrefix();
  TMemoryStream stream = FileStream(SHAREDTHING_DLL_PATH);
  for (auto _ : state) {
    // Declared inside the loop, so that the loader's destructor is timed along with the load.
    TDLLLoader loader;
    if (!loader.Load(&stream)) state.SkipWithError("sharedthing.dll does not load");
  }
}
BENCHMARK(LoadAndUnloadSharedThing)->Unit(benchmark::kMicrosecond);

void FindExport(benchmark::State& state) {
  UseBenchPrefix();
  TMemoryStream stream = FileStream(TESTDLL_PATH);
  TDLLLoader loader;
  if (!loader.Load(&stream)) state.SkipWithError("testdll.dll does not load");
  const std::string name = "LastErrorThroughOrdinal";
  for (auto _ : state) benchmark::DoNotOptimize(loader.FindExport(name));
}
BENCHMARK(FindExport);

// The show's reads of one frame: picture, colour table, drive 8's LED word.
void ReadFrameThroughGetSharedMem(benchmark::State& state) {
  UseBenchPrefix();
  TMemoryStream stream = FileStream(SHAREDTHING_DLL_PATH);
  TDLLLoader loader;
  if (!loader.Load(&stream)) state.SkipWithError("sharedthing.dll does not load");
  // The cast checks nothing: TGetSharedMem must match the exported function's signature and
  // calling convention.
  auto get = reinterpret_cast<TGetSharedMem>(loader.FindExport("GetSharedMem"));
  std::vector<uint8_t> frame(SharedFrameBytes);
  std::vector<uint32_t> colours(256);
  int32_t led = 0;
  for (auto _ : state) {
    get(frame.data(), SharedFrameBytes, SharedFrameOffset);
    get(colours.data(), SharedColourTableBytes, SharedColourTableOffset);
    get(&led, 4, SharedLedOffset);
    benchmark::DoNotOptimize(frame.data());
  }
  state.SetBytesProcessed(state.iterations() * (SharedFrameBytes + SharedColourTableBytes + 4));
}
BENCHMARK(ReadFrameThroughGetSharedMem)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
