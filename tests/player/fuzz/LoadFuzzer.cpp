// Fuzz target: any bytes through LoadFromMemory, then a few hundred ticks of whatever loaded
// (sequencer, effects, envelopes, filter and voice update), and the same song through the
// mixer: every interpolation mode, into one and into two output channels.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "player/PlaybackRules.h"
#include "player/VexoXM.h"

namespace {

// A low rate keeps ticks short (160 frames at tempo 125), so hundreds of them stay cheap.
constexpr int32_t FuzzRate = 8000;
constexpr int32_t FuzzBufferFrames = 1024;
constexpr int TicksPerMode = 75;

void MixEveryMode(const uint8_t* data, size_t size, bool stereo) {
  TVexoXM player(FuzzRate, FuzzBufferFrames, stereo);
  if (!player.Module->LoadFromMemory(data, size)) return;
  std::vector<int16_t> pcm(static_cast<size_t>(FuzzBufferFrames) * player.OutputChannels);
  player.Rewind();
  for (uint8_t mode = 0; mode < TVexoXM::InterpolationModes; ++mode) {
    player.InterpolationMode = mode;
    // One tick a call: the first renders from the tick Rewind makes due, and every call ends
    // where the tick it ran ends (a tick is at most 625 frames at this rate).
    for (int tick = 0; tick < TicksPerMode; ++tick) player.RenderFrames(pcm.data(), player.TickLength);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto module = std::make_unique<TVexoXMModule>(nullptr);
  module->SampleRate = 44100;
  module->Clear();
  if (!module->LoadFromMemory(data, size)) return 0;
  module->Restart();
  for (int tick = 0; tick < 400; ++tick) {
    module->ProcessTick();
    module->SamplesPerTick = vexoxm::NextTickFrames(*module, module->SampleRate);
  }
  // A second load into the same tree, as a module can be reloaded at any time.
  module->LoadFromMemory(data, size);
  MixEveryMode(data, size, false);
  MixEveryMode(data, size, true);
  return 0;
}
