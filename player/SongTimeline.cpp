// The song's timeline, for tools: row start times from the sequencer's own ticks.
#include "player/SongTimeline.h"

#include <set>

int32_t TickFrames(int32_t sampleRate, int32_t tempo) {
  if (tempo == 0) tempo = 125;
  return static_cast<int32_t>(static_cast<uint32_t>(sampleRate) * 640u /
                              (static_cast<uint32_t>(tempo) * 256u));
}

namespace {

// What decides how the song goes on from a row: the row, timing and pattern-loop state.
std::vector<int32_t> FlowState(const TVexoXMModule& module, int32_t order, int32_t row) {
  std::vector<int32_t> state = {order, row, module.Speed, module.Tempo};
  for (int32_t i = 0; i < module.ChannelCount && i < 256; ++i) {
    const TVexoXMChannel& channel = *module.Channels[static_cast<size_t>(i)];
    state.insert(state.end(), {channel.LoopRow, channel.LoopCount, channel.LoopActive});
  }
  return state;
}

}  // namespace

TVexoXMTimeline BuildSongTimeline(TVexoXMModule& module, int32_t sampleRate, size_t maxRows) {
  TVexoXMTimeline timeline;
  timeline.SampleRate = sampleRate;
  module.Restart();
  std::set<std::vector<int32_t>> seen;
  int64_t frames = 0;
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
      if (!seen.insert(FlowState(module, row.Order, row.Row)).second) {
        timeline.End = TVexoXMTimelineEnd::Repeated;
        break;
      }
      if (timeline.Rows.size() >= maxRows) {
        timeline.End = TVexoXMTimelineEnd::Limit;
        break;
      }
    }
    module.ProcessTick();
    if (module.Tempo == 0) module.Tempo = 125;  // as the player does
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
    frames += TickFrames(sampleRate, module.Tempo);
  }
  timeline.TotalFrames = frames;
  timeline.TotalSeconds = static_cast<double>(frames) / sampleRate;
  module.Restart();
  return timeline;
}
