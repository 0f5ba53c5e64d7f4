#pragma once
// A player and one channel with a hand-made sample, for driving the mixer and the voice driver
// directly.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "player/VexoXM.h"

constexpr int64_t One = int64_t{1} << 32;

inline std::unique_ptr<TVexoXMSample> MakeSample(const std::vector<int32_t>& values, int32_t channels = 1) {
  auto sample = std::make_unique<TVexoXMSample>();
  sample->Channels = channels;
  sample->Length = static_cast<int32_t>(values.size()) / channels;
  sample->SetLength(static_cast<int32_t>(values.size()));
  std::memcpy(sample->Data, values.data(), values.size() * sizeof(int32_t));
  sample->UpdateGuardFrames();
  return sample;
}

struct VoiceFixture {
  explicit VoiceFixture(bool stereo, int32_t frames = 256) : Player(44100, frames, stereo) {
    std::memset(Player.MixBuffer, 0, sizeof(int32_t) * frames * Player.OutputChannels);
  }

  TVexoXMChannel& Channel() { return *Player.Module->Channels[0]; }

  // Puts the sample on channel 0 at the position, steady at the volume (both sides).
  TVexoXMChannel& Voice(TVexoXMSample& sample, int64_t position, uint64_t increment, int32_t volume = 4096) {
    TVexoXMChannel& ch = Channel();
    ch.Sample = &sample;
    ch.Active = 1;
    ch.Position = position;
    ch.Increment = increment;
    ch.Step = static_cast<int64_t>(increment);
    ch.VolumeLeft = ch.VolumeRight = volume;
    ch.RampVolumeLeft = ch.RampVolumeRight = volume * 4096;
    ch.RampTargetLeft = ch.RampTargetRight = volume * 4096;
    ch.RampStepLeft = ch.RampStepRight = 0;
    ch.RampRemaining = 0;
    return ch;
  }

  int32_t Out(int32_t frame, int32_t side = 0) const {
    return Player.MixBuffer[frame * Player.OutputChannels + side];
  }

  TVexoXM Player;
};
