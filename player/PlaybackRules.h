#pragma once
// The rules of playback that every part counting ticks and channels applies alike: the player,
// the song timeline and the tools. Kept in one place so that the timeline's rows fall on the
// frames the player plays them at.
#include <cstdint>

#include "player/VexoXMModule.h"

namespace vexoxm {

constexpr int32_t DefaultTempo = 125;  // what a tempo of 0 plays at
constexpr int32_t MaxChannels = 256;   // channels a module has objects for

// A tempo of 0 (which no effect sets, but a module can be given) plays as DefaultTempo.
constexpr int32_t PlayedTempo(int32_t tempo) {
  return tempo == 0 ? DefaultTempo : tempo;
}

// Output frames of one tick: SampleRate x 640 div (Tempo x 256), and at least one. At rates
// below about 100 Hz a tick would otherwise last no frame, and rendering would run ticks
// without end.
constexpr int32_t TickFrames(int32_t sampleRate, int32_t tempo) {
  const uint32_t frames =
      static_cast<uint32_t>(sampleRate) * 640u / (static_cast<uint32_t>(PlayedTempo(tempo)) * 256u);
  return frames < 1 ? 1 : static_cast<int32_t>(frames);
}

// The channels the sequencer runs and the mixer mixes: ChannelCount within 0..MaxChannels.
constexpr int32_t PlayedChannels(int32_t channelCount) {
  return channelCount < 0 ? 0 : (channelCount > MaxChannels ? MaxChannels : channelCount);
}

// After a tick has run: a tempo of 0 in the module becomes DefaultTempo (as the module then
// reports it), and the frames of the tick that follows at SampleRate.
inline int32_t NextTickFrames(TVexoXMModule& module, int32_t sampleRate) {
  module.Tempo = static_cast<uint8_t>(PlayedTempo(module.Tempo));
  return TickFrames(sampleRate, module.Tempo);
}

}  // namespace vexoxm
