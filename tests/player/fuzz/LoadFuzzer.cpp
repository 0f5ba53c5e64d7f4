// Fuzz target: any bytes through LoadFromMemory, then a few hundred ticks of whatever loaded
// (sequencer, effects, envelopes, filter and voice update).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "player/SongTimeline.h"
#include "player/VexoXM.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto module = std::make_unique<TVexoXMModule>(nullptr);
  module->SampleRate = 44100;
  module->Clear();
  if (!module->LoadFromMemory(data, size)) return 0;
  module->Restart();
  for (int tick = 0; tick < 400; ++tick) {
    module->ProcessTick();
    module->SamplesPerTick = TickFrames(module->SampleRate, module->Tempo);
  }
  // A second load into the same tree, as a module can be reloaded at any time.
  module->LoadFromMemory(data, size);
  return 0;
}
