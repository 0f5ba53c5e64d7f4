// The song position read on other threads while the audio thread plays in real time.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "platform/AudioOutput.h"
#include "player/SongTimeline.h"
#include "player/VexoXM.h"
#include "player/testsong/DenseSong.h"
#include "tests/player/TestModuleSupport.h"

TEST(SongPositionTest, ReadersOnOtherThreadsSeeAConsistentMovingPosition) {
  // The audio thread plays on the silent device while two threads read the position as the
  // director would each frame: the frames never go back, and order and row are always a pair
  // the song passes through.
  const auto song = densesong::BuildXMFile(8, 2);
  StandaloneModule reference;
  reference.Load(song);
  const TVexoXMTimeline timeline = BuildSongTimeline(*reference, 44100);
  std::vector<std::pair<int32_t, int32_t>> positions = {{0, 0}};
  for (const auto& row : timeline.Rows) positions.emplace_back(row.CurrentOrder, row.CurrentRow);

  TVexoXM player(44100, 512, true, platform::OpenSilentAudioOutput(44100, 2));
  ASSERT_TRUE(player.Module->LoadFromMemory(song.data(), song.size()));
  ASSERT_TRUE(player.Play());
  std::atomic<bool> stop{false};
  std::atomic<int> faults{0};
  auto read = [&] {
    int64_t last = 0;
    while (!stop) {
      const TVexoXMSongPosition at = player.SongPosition();
      if (at.FramesRendered < last) ++faults;
      last = at.FramesRendered;
      if (std::find(positions.begin(), positions.end(), std::pair{at.CurrentOrder, at.CurrentRow}) ==
          positions.end())
        ++faults;
    }
  };
  std::thread a(read), b(read);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  stop = true;
  a.join();
  b.join();
  EXPECT_EQ(faults, 0);
  EXPECT_GT(player.SongPosition().FramesRendered, 0);
}

TEST(SongPositionTest, ModuleFieldsLoadedAtomicallyWhilePlayingHoldPositionsOfTheSong) {
  // The director's song triggers load the module's CurrentOrder and CurrentRow directly, with
  // relaxed atomic loads, while the audio thread plays: the sequencer must store them
  // atomically too (under ThreadSanitizer a plain store here is a reported race), and each
  // value read is one the song passes through.
  const auto song = densesong::BuildXMFile(8, 2);
  StandaloneModule reference;
  reference.Load(song);
  const TVexoXMTimeline timeline = BuildSongTimeline(*reference, 44100);
  std::vector<int32_t> orders = {0}, rows = {0};
  for (const auto& row : timeline.Rows) {
    orders.push_back(row.CurrentOrder);
    rows.push_back(row.CurrentRow);
  }

  TVexoXM player(44100, 512, true, platform::OpenSilentAudioOutput(44100, 2));
  ASSERT_TRUE(player.Module->LoadFromMemory(song.data(), song.size()));
  ASSERT_TRUE(player.Play());
  const int32_t* order = &player.Module->CurrentOrder;
  const int32_t* row = &player.Module->CurrentRow;
  int faults = 0;
  std::vector<int32_t> seenRows;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (player.SongPosition().FramesRendered < 44100 && std::chrono::steady_clock::now() < deadline) {
    const int32_t o = __atomic_load_n(order, __ATOMIC_RELAXED);
    const int32_t r = __atomic_load_n(row, __ATOMIC_RELAXED);
    if (std::find(orders.begin(), orders.end(), o) == orders.end()) ++faults;
    if (std::find(rows.begin(), rows.end(), r) == rows.end()) ++faults;
    if (seenRows.empty() || seenRows.back() != r) seenRows.push_back(r);
  }
  EXPECT_EQ(faults, 0);
  EXPECT_GT(seenRows.size(), 2u) << "the position did not move while read";
}
