// The song position a player publishes: what the director and the command line read instead
// of taking the player's lock, and RenderFrames, which renders any number of frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "player/SongTimeline.h"
#include "player/VexoXM.h"
#include "player/testsong/DenseSong.h"
#include "tests/player/TestModuleSupport.h"

namespace {

// Jumps, breaks, a pattern loop and speed and tempo changes, over four order positions.
modwriter::Song FlowSong() {
  modwriter::Song song;
  song.Channels = 2;
  song.Orders = {0, 1, 0, 2};
  modwriter::Pattern p0, p1, p2;
  p0.Rows = 8;
  p0.Set(1, 1, {0, 0, 0, 15, 3});     // speed 3
  p0.Set(2, 0, {0, 0, 0, 14, 0x60});  // loop start
  p0.Set(3, 0, {0, 0, 0, 14, 0x62});  // loop twice more
  p0.Set(5, 1, {0, 0, 0, 13, 0x02});  // break to row 2 of the next order
  p1.Rows = 6;
  p1.Set(2, 0, {0, 0, 0, 15, 150});  // tempo 150
  p1.Set(3, 1, {0, 0, 0, 11, 3});    // jump to order 3
  p2.Rows = 4;
  p2.Set(1, 0, {0, 0, 0, 15, 7});  // speed 7
  song.Patterns = {p0, p1, p2};
  return song;
}

}  // namespace

// At 50 Hz a tick would last less than a frame: both keep it at one.
class PlayerAndTimeline : public testing::TestWithParam<int32_t> {};

TEST_P(PlayerAndTimeline, AgreeRowByRow) {
  const int32_t rate = GetParam();
  const auto bytes = modwriter::BuildXM(FlowSong());
  StandaloneModule reference;
  reference.Load(bytes);
  const TVexoXMTimeline timeline = BuildSongTimeline(*reference, rate);
  ASSERT_EQ(timeline.End, TVexoXMTimelineEnd::Wrapped);
  ASSERT_GT(timeline.Rows.size(), 12u);

  TVexoXM player(rate, 4096, true);
  ASSERT_TRUE(player.Module->LoadFromMemory(bytes.data(), bytes.size()));
  player.Rewind();
  EXPECT_EQ(player.SongPosition().FramesRendered, 0);
  std::vector<int16_t> pcm(4096 * 2);
  int64_t rendered = 0;
  for (const TVexoXMTimelineRow& row : timeline.Rows) {
    // Up to and including the row's first frame, whose tick fetches the row.
    while (rendered <= row.Frame) {
      rendered += player.RenderFrames(
          pcm.data(), static_cast<int32_t>(std::min<int64_t>(4096, row.Frame + 1 - rendered)));
    }
    const TVexoXMSongPosition at = player.SongPosition();
    EXPECT_EQ(at.CurrentOrder, row.CurrentOrder) << "frame " << row.Frame;
    EXPECT_EQ(at.CurrentRow, row.CurrentRow) << "frame " << row.Frame;
    EXPECT_EQ(at.Pattern, row.Pattern) << "frame " << row.Frame;
    EXPECT_EQ(at.Speed, row.Speed) << "frame " << row.Frame;
    EXPECT_EQ(at.Tempo, row.Tempo) << "frame " << row.Frame;
    EXPECT_EQ(at.FramesRendered, rendered);
    EXPECT_EQ(at.CurrentOrder, player.Module->CurrentOrder);
    EXPECT_EQ(at.CurrentRow, player.Module->CurrentRow);
  }
}

INSTANTIATE_TEST_SUITE_P(SongPositionTest, PlayerAndTimeline, testing::Values(44100, 50));

TEST(SongPositionTest, RenderFramesContinuesTheSongAsFillBufferDoes) {
  // Whole buffers are FillBuffer's; a shorter call renders the frames due next and is counted.
  // (Shorter pieces are not the same bits as a prefix of a whole buffer: a voice that ends in
  // a piece hands its last value to click removal from the start of that piece.)
  const auto song = densesong::BuildXMFile(12, 2);
  TVexoXM whole(44100, 2048, true), pieces(44100, 2048, true);
  ASSERT_TRUE(whole.Module->LoadFromMemory(song.data(), song.size()));
  ASSERT_TRUE(pieces.Module->LoadFromMemory(song.data(), song.size()));
  whole.Rewind();
  pieces.Rewind();
  std::vector<int16_t> expected(2048 * 2), got(2048 * 2);
  for (int buffer = 0; buffer < 8; ++buffer) {
    whole.FillBuffer(expected.data());
    ASSERT_EQ(pieces.RenderFrames(got.data(), 2048), 2048);
    ASSERT_EQ(got, expected) << "buffer " << buffer;
  }
  EXPECT_EQ(pieces.RenderFrames(got.data(), 0), 0);
  EXPECT_EQ(pieces.RenderFrames(got.data(), 5000), 2048);  // never more than the mix buffer
  EXPECT_EQ(pieces.RenderFrames(got.data(), 100), 100);
  EXPECT_EQ(pieces.SongPosition().FramesRendered, 9 * 2048 + 100);
  EXPECT_EQ(pieces.Module->CurrentOrder, pieces.SongPosition().CurrentOrder);
}
