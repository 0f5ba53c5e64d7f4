#pragma once
// The song's timeline: when each row starts, computed from the ticks and the tick length
// the player uses (vexoxm::TickFrames, player/PlaybackRules.h), from the song's start until
// the order list first wraps or the song comes back to a state it was in before.
#include <cstdint>
#include <vector>

#include "player/VexoXMModule.h"

struct TVexoXMTimelineRow {
  int64_t Frame = 0;   // first output frame of the row
  double Seconds = 0;  // Frame / sample rate
  int32_t Order = 0;   // order position of the row
  int32_t Row = 0;     // the row that plays
  int32_t Pattern = 0;
  int32_t Speed = 0;  // after the row's first tick (a speed or tempo effect counts at once)
  int32_t Tempo = 0;
  int32_t CurrentOrder = 0;  // the song position as the director reads it during the row
  int32_t CurrentRow = 0;
};

enum class TVexoXMTimelineEnd {
  Wrapped,   // the order list ran out and the song went on at the restart position
  Repeated,  // a row came again with the same position, speed, tempo and loop state
  Stalled,   // no pattern with rows can be reached
  Limit,     // cut: the timeline reached its memory or work bound (the song goes on)
};

// How far a timeline may grow, whatever the file: the rows and the states kept to find a
// repeat take at most MaxBytes, and the sequencer runs at most MaxChannelTicks ticks of one
// channel (ticks x channels), about a second of work. A real song of an hour with 255 channels
// stays within both.
struct TVexoXMTimelineLimits {
  size_t MaxBytes = size_t{64} << 20;
  uint64_t MaxChannelTicks = 64'000'000;
};

struct TVexoXMTimeline {
  std::vector<TVexoXMTimelineRow> Rows;
  int64_t TotalFrames = 0;
  double TotalSeconds = 0;
  int32_t SampleRate = 44100;
  TVexoXMTimelineEnd End = TVexoXMTimelineEnd::Wrapped;
  // With End == Limit: the row that would have come next, and which bound was reached.
  int32_t CutOrder = -1, CutRow = -1;
  bool CutByMemory = false;
};

// Plays the loaded song from its start, silently, tick by tick; the module is restarted
// before and after.
TVexoXMTimeline BuildSongTimeline(TVexoXMModule& Module, int32_t SampleRate = 44100,
                                  const TVexoXMTimelineLimits& Limits = {});
