// The song timeline: row start times from the ticks and the player's tick length.
#include <gtest/gtest.h>

#include "player/PlaybackRules.h"
#include "player/SongTimeline.h"
#include "tests/player/NestedLoopSong.h"
#include "tests/player/TestModuleSupport.h"

using namespace modwriter;

// Checks BuildSongTimeline, which turns a loaded module into a list of rows with the frame each
// one starts at, and the tick length it rests on. Most tests fill a small Song, load it through
// StandaloneModule and compare rows, totals and the End value. End tells apart a song that runs
// off its order list, one that returns to an earlier state, one that yields no row and one cut by
// a limit.
TEST(SongTimeline, TickLengths) {
  struct Case {
    int32_t Rate, Tempo, Frames;
  };
  // The expected lengths are Rate * 5 / (2 * Tempo) rounded down: 110250 / 131 = 841.6 gives 841.
  // Tempo 0 counts as 125, and a tick is never shorter than one frame: 50 Hz at tempo 255 would be
  // 0.49.
  for (const Case c :
       {Case{44100, 125, 882}, Case{44100, 131, 841}, Case{44100, 255, 432}, Case{44100, 0, 882},
        Case{48000, 125, 960}, Case{44100, 32, 3445}, Case{50, 125, 1}, Case{50, 255, 1}})
    EXPECT_EQ(vexoxm::TickFrames(c.Rate, c.Tempo), c.Frames) << c.Rate << "/" << c.Tempo;
  EXPECT_EQ(6 * vexoxm::TickFrames(44100, 131), 5046);
}

TEST(SongTimeline, RowsUntilTheOrderListWraps) {
  Song song;
  song.Channels = 1;
  song.Orders = {0, 1};
  song.Restart = 1;
  Pattern pattern;
  pattern.Rows = 4;
  song.Patterns = {pattern, pattern};
  song.Patterns[1].Set(2, 0, {0, 0, 0, 15, 131});  // tempo 131 from order 1, row 2 on
  StandaloneModule module;
  module.LoadXM(song);
  const TVexoXMTimeline timeline = BuildSongTimeline(*module);
  ASSERT_EQ(timeline.Rows.size(), 8u);
  EXPECT_EQ(timeline.End, TVexoXMTimelineEnd::Wrapped);
  // Row 7 is left out because it is the first to start after a row at tempo 131: 6 * 5292 + 5046 =
  // 36798.
  for (size_t k = 0; k < 7; ++k) {
    const TVexoXMTimelineRow& row = timeline.Rows[k];
    EXPECT_EQ(row.Frame, static_cast<int64_t>(k) * 6 * 882) << k;
    EXPECT_EQ(row.Order, static_cast<int32_t>(k / 4)) << k;
    EXPECT_EQ(row.Row, static_cast<int32_t>(k % 4)) << k;
    EXPECT_EQ(row.CurrentOrder, row.Order) << k;
    // The player's own row counter already points one further, even on a pattern's last row: row 3
    // gives 4 with the order unchanged.
    EXPECT_EQ(row.CurrentRow, row.Row + 1) << k;
  }
  EXPECT_EQ(timeline.Rows[6].Tempo, 131);  // the row that sets the tempo plays at it
  EXPECT_EQ(timeline.Rows[7].Frame, 6 * 6 * 882 + 6 * 841);
  EXPECT_EQ(timeline.TotalFrames, 6 * 6 * 882 + 2 * 6 * 841);
  EXPECT_DOUBLE_EQ(timeline.TotalSeconds, timeline.TotalFrames / 44100.0);
  EXPECT_EQ(module->CurrentOrder, 0);  // restarted afterwards
}

TEST(SongTimeline, EndsWhenTheSongComesBackToAStateItWasIn) {
  Song song;
  song.Channels = 1;
  song.Orders = {0, 1};
  Pattern pattern;
  pattern.Rows = 2;
  song.Patterns = {pattern, pattern};
  song.Patterns[1].Set(1, 0, {0, 0, 0, 11, 1});  // B01: order 1 for ever
  StandaloneModule module;
  module.LoadXM(song);
  const TVexoXMTimeline timeline = BuildSongTimeline(*module);
  EXPECT_EQ(timeline.End, TVexoXMTimelineEnd::Repeated);
  EXPECT_EQ(timeline.Rows.size(), 4u);  // order 0 rows 0-1, order 1 rows 0-1
}

TEST(SongTimeline, PatternLoopsAreNotRepeats) {
  Song song;
  song.Channels = 1;
  Pattern pattern;
  pattern.Rows = 3;
  // 0x60 marks the loop start and 0x61 jumps back to it. Row 0 thus comes round again with a
  // different loop counter, which must not count as a repeat.
  pattern.Set(0, 0, {0, 0, 0, 14, 0x60});
  pattern.Set(1, 0, {0, 0, 0, 14, 0x61});
  song.Patterns = {pattern};
  StandaloneModule module;
  module.LoadXM(song);
  const TVexoXMTimeline timeline = BuildSongTimeline(*module);
  EXPECT_EQ(timeline.End, TVexoXMTimelineEnd::Wrapped);
  EXPECT_EQ(timeline.Rows.size(), 2u + 2 + 2 + 1);  // rows 0-1 three times, then row 2
}

TEST(SongTimeline, StalledSong) {
  Song song;
  song.Channels = 1;
  song.Orders = {0};
  song.Patterns[0].Rows = 0;
  StandaloneModule module;
  module.LoadXM(song);
  const TVexoXMTimeline timeline = BuildSongTimeline(*module);
  EXPECT_EQ(timeline.End, TVexoXMTimelineEnd::Stalled);
  EXPECT_TRUE(timeline.Rows.empty());
}

TEST(SongTimeline, AnEndlessSongIsCutAtItsMemoryOrWorkBound) {
  StandaloneModule module;
  module.Load(nestedloop::BuildXMFile(255, 5));
  struct Case {
    TVexoXMTimelineLimits Limits;
    bool ByMemory;
  };
  // Each case sets the other limit to its maximum, so just one bound can cut the song.
  for (const Case c : {Case{{size_t{1} << 20, ~uint64_t{0}}, true}, Case{{~size_t{0}, 1'000'000}, false}}) {
    const TVexoXMTimeline timeline = BuildSongTimeline(*module, 44100, c.Limits);
    EXPECT_EQ(timeline.End, TVexoXMTimelineEnd::Limit);
    EXPECT_EQ(timeline.CutByMemory, c.ByMemory);
    ASSERT_FALSE(timeline.Rows.empty());
    EXPECT_LE(timeline.Rows.size() * sizeof(TVexoXMTimelineRow), c.Limits.MaxBytes);
    EXPECT_GE(timeline.CutOrder, 0);
    EXPECT_GE(timeline.CutRow, 0);
    // One row costs 6 * 255 = 1530 channel ticks, so at most 654 rows fit; the last may overrun,
    // hence the size less one.
    if (!c.ByMemory) {
      // Every row takes speed ticks of all 255 channels; the bound is checked at row starts.
      EXPECT_LE((timeline.Rows.size() - 1) * 6 * 255, c.Limits.MaxChannelTicks);
    }
  }
  // The same song with the default bounds: cut, within 64 MiB of rows.
  const TVexoXMTimeline timeline = BuildSongTimeline(*module);
  EXPECT_EQ(timeline.End, TVexoXMTimelineEnd::Limit);
  EXPECT_LE(timeline.Rows.capacity() * sizeof(TVexoXMTimelineRow), size_t{64} << 20);
}
