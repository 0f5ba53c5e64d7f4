// The song's timeline, for tools: row start times from the sequencer's own ticks.
#include "player/SongTimeline.h"

#include <algorithm>
#include <set>

#include "player/PlaybackRules.h"

namespace {

// What decides how the song goes on from a row: the row, timing and pattern-loop state. Only
// channels whose loop state is not the initial one are listed (with their number), so a song
// without loops keeps four values a row whatever its channel count.
std::vector<int32_t> FlowState(const TVexoXMModule& module, int32_t order, int32_t row) {
  std::vector<int32_t> state = {order, row, module.Speed, module.Tempo};
  for (int32_t i = 0; i < vexoxm::PlayedChannels(module.ChannelCount); ++i) {
    const TVexoXMChannel& channel = *module.Channels[static_cast<size_t>(i)];
    if (channel.LoopRow == 0 && channel.LoopCount == 0 && channel.LoopActive == 0) continue;
    state.insert(state.end(), {i, channel.LoopRow, channel.LoopCount, channel.LoopActive});
  }
  return state;
}

// What one kept state costs: its values and, roughly, the set's node and the vector's header.
size_t StateBytes(const std::vector<int32_t>& state) {
  return state.size() * sizeof(int32_t) + 96;
}

}  // namespace

TVexoXMTimeline BuildSongTimeline(TVexoXMModule& module, int32_t sampleRate,
                                  const TVexoXMTimelineLimits& limits) {
  TVexoXMTimeline timeline;
  timeline.SampleRate = sampleRate;
  module.Restart();
  std::set<std::vector<int32_t>> seen;
  int64_t frames = 0;
  size_t bytes = 0;
  uint64_t channelTicks = 0;
  const uint64_t channelsPerTick =
      static_cast<uint64_t>(std::max<int32_t>(vexoxm::PlayedChannels(module.ChannelCount), 1));
  for (;;) {
    const bool rowStart = module.TickCounter + 1 >= module.Speed * (module.PatternDelay + 1);
    TVexoXMTimelineRow row;
    if (rowStart) {
      row.Order = module.CurrentOrder;
      row.Row = module.CurrentRow;
      int32_t wraps = 0;
      const bool found = module.FindRow(row.Order, row.Row, wraps);
      if (!found) {
        timeline.End = TVexoXMTimelineEnd::Stalled;
        break;
      }
      if ((wraps & TVexoXMModule::RowSearchWrapped) && !timeline.Rows.empty()) {
        timeline.End = TVexoXMTimelineEnd::Wrapped;
        break;
      }
      std::vector<int32_t> state = FlowState(module, row.Order, row.Row);
      // The rows vector may hold up to twice the rows it has.
      const size_t rowBytes = StateBytes(state) + 2 * sizeof(TVexoXMTimelineRow);
      const bool outOfMemory = bytes + rowBytes > limits.MaxBytes;
      if (outOfMemory || channelTicks > limits.MaxChannelTicks) {
        timeline.End = TVexoXMTimelineEnd::Limit;
        timeline.CutOrder = row.Order;
        timeline.CutRow = row.Row;
        timeline.CutByMemory = outOfMemory;
        break;
      }
      if (!seen.insert(std::move(state)).second) {
        timeline.End = TVexoXMTimelineEnd::Repeated;
        break;
      }
      bytes += rowBytes;
    }
    module.ProcessTick();
    channelTicks += channelsPerTick;
    const int32_t tickFrames = vexoxm::NextTickFrames(module, sampleRate);
    if (rowStart) {
      row.Frame = frames;
      row.Seconds = static_cast<double>(frames) / sampleRate;
      row.Pattern = module.CurrentPattern;
      row.Speed = module.Speed;
      row.Tempo = module.Tempo;
      row.CurrentOrder = module.CurrentOrder;
      row.CurrentRow = module.CurrentRow;
      timeline.Rows.push_back(row);
    }
    frames += tickFrames;
  }
  timeline.TotalFrames = frames;
  timeline.TotalSeconds = static_cast<double>(frames) / sampleRate;
  module.Restart();
  return timeline;
}
