// The show's soundtrack as the build makes it: its shape, the timing the camera cuts rely on,
// and its levels when rendered the way the show plays it.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "player/SongTimeline.h"
#include "player/VexoXM.h"
#include "player/VexoXMPlayer.h"

namespace {

constexpr int32_t Rate = 44100;
constexpr int32_t Orders = 35;
constexpr int64_t TickFrames = Rate * 640 / (131 * 256);  // the player's tick at tempo 131
constexpr int64_t OrderFrames = 64 * 6 * TickFrames;

std::vector<uint8_t> SongBytes() {
  std::ifstream in(SOUNDTRACK_FILE, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SoundtrackTest, ShapeAndTimeline) {
  const std::vector<uint8_t> bytes = SongBytes();
  TVexoXMModule module(nullptr);
  module.SampleRate = Rate;
  ASSERT_TRUE(module.LoadFromMemory(bytes.data(), bytes.size()));
  EXPECT_EQ(module.SongLength, Orders);
  EXPECT_EQ(module.InitialSpeed, 6);
  EXPECT_EQ(module.InitialTempo, 131);
  EXPECT_GE(module.ChannelCount, 8);

  const TVexoXMTimeline timeline = BuildSongTimeline(module, Rate);
  EXPECT_EQ(timeline.End, TVexoXMTimelineEnd::Wrapped);
  ASSERT_EQ(timeline.Rows.size(), static_cast<size_t>(Orders) * 64);
  for (const TVexoXMTimelineRow& row : timeline.Rows) {
    EXPECT_EQ(row.Speed, 6);
    EXPECT_EQ(row.Tempo, 131);
    if (row.Row != 0) continue;
    // Each order starts on its own 7.3 s grid line (within a millisecond).
    EXPECT_NEAR(static_cast<double>(row.Frame), static_cast<double>(row.Order * OrderFrames), Rate / 1000.0)
        << "order " << row.Order;
  }
  EXPECT_EQ(timeline.Rows.back().Order, Orders - 1);
  EXPECT_NEAR(timeline.TotalSeconds, Orders * OrderFrames / static_cast<double>(Rate), 0.001);
}

// Renders the whole song as the show plays it (windowed FIR, clipping on, master volume 128).
TEST(SoundtrackTest, LevelsRiseToTheMainThemeAndNeverClip) {
  const std::vector<uint8_t> bytes = SongBytes();
  constexpr int32_t BufferFrames = 2048;
  TVexoXM player(Rate, BufferFrames, true);
  player.InterpolationMode = InterpolationWindowedFIR;
  player.Clipping = 1;
  ASSERT_TRUE(player.Module->LoadFromMemory(bytes.data(), bytes.size()));
  player.Module->MasterVolume = 128;
  player.Rewind();

  std::vector<int16_t> pcm(BufferFrames * 2);
  std::vector<double> energy(Orders, 0.0);
  int64_t frame = 0, clipped = 0;
  int32_t peak = 0;
  while (frame < Orders * OrderFrames) {
    const int32_t want = static_cast<int32_t>(std::min<int64_t>(BufferFrames, Orders * OrderFrames - frame));
    std::fill(player.MixBuffer, player.MixBuffer + pcm.size(), 0);
    int32_t done = 0;
    while (done < want) {
      if (player.TickFramesLeft == 0) player.NextTick();
      done += player.RenderChunk(done, std::min(player.TickFramesLeft, want - done));
    }
    player.ConvertMixBuffer(pcm.data(), done);
    for (int32_t i = 0; i < done * 2; ++i) {
      const int32_t v = pcm[i];
      peak = std::max(peak, std::abs(v));
      clipped += v >= 32767 || v <= -32768;
      energy[(frame + i / 2) / OrderFrames] += static_cast<double>(v) * v;
    }
    frame += done;
  }
  EXPECT_EQ(clipped, 0);
  std::vector<double> rmsDb(Orders);
  for (int32_t o = 0; o < Orders; ++o) {
    rmsDb[o] = 10 * std::log10(energy[o] / (2.0 * OrderFrames) / (32768.0 * 32768.0) + 1e-12);
    EXPECT_GT(rmsDb[o], -40.0) << "order " << o << " is all but silent";
  }
  // The intro is the quietest part and the song builds to the main theme at order 16.
  EXPECT_LT(rmsDb[0], rmsDb[1]);
  EXPECT_LT(rmsDb[1], rmsDb[3]);
  EXPECT_LT(rmsDb[3] - 1.0, rmsDb[16]);
  for (int32_t o = 1; o < Orders; ++o) EXPECT_LT(rmsDb[0], rmsDb[o]) << "order " << o;
  RecordProperty("peak", peak);
}

}  // namespace
