// The sequencer: song position, rows and ticks.
#include "player/VexoXM.h"

namespace {
// A search that has passed this many order positions without finding a row has wrapped to
// the restart position twice and is going round in circles.
constexpr int MaxSearchSteps = 2 * 257 + 2;
}  // namespace

void TVexoXMModule::Restart() {
  for (auto& channel : Channels) channel->Reset();
  Speed = InitialSpeed;
  Tempo = InitialTempo;
  TickCounter = Speed;
  PatternDelay = 0;
  CurrentOrder = 0;
  CurrentRow = 0;
  Stalled = 0;
  RandomState = 0;
}

void TVexoXMModule::ProcessTick() {
  const int32_t channelCount = ChannelCount < 0 ? 0 : (ChannelCount > 256 ? 256 : ChannelCount);
  TickCounter += 1;
  if (TickCounter < Speed * (PatternDelay + 1)) {
    for (int32_t i = 0; i < channelCount; ++i) {
      TVexoXMChannel& channel = *Channels[static_cast<size_t>(i)];
      channel.Tick = TickCounter;
      channel.ProcessTickEffects();
    }
  } else {
    TickCounter = 0;
    PatternDelay = 0;
    JumpOrder = 0;
    JumpRow = 0;
    JumpPending = 0;

    bool found = false;
    for (int steps = 0; steps < MaxSearchSteps; ++steps) {
      // Only positions 0..255 exist in the order list: beyond them the song has ended.
      if (CurrentOrder >= SongLength || CurrentOrder > 255 || CurrentOrder < 0) {
        CurrentOrder = RestartPosition >= 0 && RestartPosition <= 255 ? RestartPosition : 0;
        CurrentRow = 0;
        if (CurrentOrder == 0) {
          GlobalVolume = 64;
          Speed = InitialSpeed;
          Tempo = InitialTempo;
          for (int32_t i = 0; i < channelCount; ++i) Channels[static_cast<size_t>(i)]->Reset();
        }
      }
      CurrentPattern = Orders[CurrentOrder];
      if (Patterns[CurrentPattern]->Rows > CurrentRow) {
        found = true;
        break;
      }
      CurrentOrder += 1;
      CurrentRow = 0;
    }

    Stalled = found ? 0 : 1;
    if (found) {
      const TVexoXMPattern& pattern = *Patterns[CurrentPattern];
      for (int32_t i = 0; i < channelCount; ++i) {
        TVexoXMChannel& channel = *Channels[static_cast<size_t>(i)];
        channel.Tick = 0;
        channel.Cell = pattern.GetNote(CurrentRow, i);
        channel.ProcessRow();
      }
      if (JumpPending) {
        CurrentOrder = JumpOrder;
        CurrentRow = JumpRow;
      } else {
        CurrentRow += 1;
      }
    } else {
      // No pattern with rows can be reached: the song stands still, silent.
      for (int32_t i = 0; i < channelCount; ++i) Channels[static_cast<size_t>(i)]->Reset();
    }
  }
  for (int32_t i = 0; i < channelCount; ++i) Channels[static_cast<size_t>(i)]->UpdateVoice();
}
