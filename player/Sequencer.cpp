// The sequencer: song position, rows and ticks.
#include <atomic>

#include "player/PlaybackRules.h"
#include "player/VexoXMModule.h"

namespace {
// A search that has passed this many order positions without finding a row has wrapped to
// the restart position twice and is going round in circles.
constexpr int MaxSearchSteps = 2 * 257 + 2;
}  // namespace

void TVexoXMModule::StoreSongPosition(int32_t order, int32_t row) {
  // Other threads load these fields while the song plays (the director's song triggers):
  // atomic stores keep every such load a whole, defined value.
  std::atomic_ref<int32_t>(CurrentOrder).store(order, std::memory_order_relaxed);
  std::atomic_ref<int32_t>(CurrentRow).store(row, std::memory_order_relaxed);
}

void TVexoXMModule::Restart() {
  for (auto& channel : Channels) channel->Reset();
  Speed = InitialSpeed;
  Tempo = InitialTempo;
  TickCounter = Speed;
  PatternDelay = 0;
  StoreSongPosition(0, 0);
  Stalled = 0;
  RandomState = 0;
}

bool TVexoXMModule::FindRow(int32_t& order, int32_t& row, int32_t& wraps) const {
  wraps = 0;
  for (int steps = 0; steps < MaxSearchSteps; ++steps) {
    // Only positions 0..255 exist in the order list: beyond them the song has ended.
    if (order >= SongLength || order > 255 || order < 0) {
      order = RestartPosition >= 0 && RestartPosition <= 255 ? RestartPosition : 0;
      row = 0;
      wraps |= RowSearchWrapped;
      if (order == 0) wraps |= RowSearchRestartedAtZero;
    }
    if (Patterns[Orders[order]]->Rows > row) return true;
    order += 1;
    row = 0;
  }
  return false;
}

void TVexoXMModule::ProcessTick() {
  const int32_t channelCount = vexoxm::PlayedChannels(ChannelCount);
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

    int32_t wraps = 0;
    int32_t order = CurrentOrder, row = CurrentRow;
    const bool found = FindRow(order, row, wraps);
    StoreSongPosition(order, row);
    if (wraps & RowSearchRestartedAtZero) {
      // Back at position 0: the song starts over completely.
      GlobalVolume = 64;
      Speed = InitialSpeed;
      Tempo = InitialTempo;
      for (int32_t i = 0; i < channelCount; ++i) Channels[static_cast<size_t>(i)]->Reset();
    }
    if (found) CurrentPattern = Orders[CurrentOrder];

    Stalled = found ? 0 : 1;
    if (found) {
      const TVexoXMPattern& pattern = *Patterns[CurrentPattern];
      for (int32_t i = 0; i < channelCount; ++i) {
        TVexoXMChannel& channel = *Channels[static_cast<size_t>(i)];
        channel.Tick = 0;
        channel.Cell = pattern.GetNote(CurrentRow, i);
        channel.ProcessRow();
      }
      if (JumpPending)
        StoreSongPosition(JumpOrder, JumpRow);
      else
        StoreSongPosition(CurrentOrder, CurrentRow + 1);
    } else {
      // No pattern with rows can be reached: the song stands still, silent.
      for (int32_t i = 0; i < channelCount; ++i) Channels[static_cast<size_t>(i)]->Reset();
    }
  }
  for (int32_t i = 0; i < channelCount; ++i) Channels[static_cast<size_t>(i)]->UpdateVoice();
}
