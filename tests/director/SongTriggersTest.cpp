#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "director/SongTriggers.h"
#include "player/VexoXM.h"

namespace {

// A real module whose song position the test moves by hand, frame by frame.
struct ScriptedSong {
  TVexoXMModule Module{nullptr};
  director::TSongPosition Position{&Module.CurrentOrder, &Module.CurrentRow};
  uint8_t Latch = 0;
  director::TOrderEntry Entry;
  director::TCameraMode CameraMode = director::TCameraMode::Still;
  bool SequenceActive = true;

  // Runs one frame at (order, row) and returns the orders that fired.
  std::vector<int32_t> Frame(int32_t order, int32_t row) {
    Module.CurrentOrder = order;
    Module.CurrentRow = row;
    std::vector<int32_t> fired;
    director::RunSongTriggers(Position, SequenceActive, Latch, CameraMode, Entry, [&](int32_t o) {
      fired.push_back(o);
      if (o == 16) SequenceActive = false;
    });
    return fired;
  }
};

using Fired = std::vector<int32_t>;

TEST(SongTriggers, FirstFrameOrderZeroSetsModeTwo) {
  ScriptedSong song;
  EXPECT_EQ(song.Frame(0, 0), Fired{});
  EXPECT_EQ(song.CameraMode, director::TCameraMode::CreepIn);
  song.CameraMode = director::TCameraMode::TumbleLogo;
  song.Frame(0, 17);  // in every frame of order 0, without the latch
  EXPECT_EQ(song.CameraMode, director::TCameraMode::CreepIn);
}

TEST(SongTriggers, AFiveFrameFirstRowFiresInFramesOneThreeAndFive) {
  ScriptedSong song;
  song.Frame(0, 63);
  std::vector<Fired> frames;
  for (int frame = 1; frame <= 5; ++frame) frames.push_back(song.Frame(1, 1));
  EXPECT_EQ(frames, (std::vector<Fired>{{1}, {}, {1}, {}, {1}}));
  EXPECT_EQ(song.Latch, 1);
  EXPECT_EQ(song.Frame(1, 2), Fired{});  // the second row clears the latch
  EXPECT_EQ(song.Latch, 0);
  EXPECT_EQ(song.Frame(1, 3), Fired{});
}

TEST(SongTriggers, ARowOtherThanTheFirstClearsTheLatch) {
  ScriptedSong song;
  EXPECT_EQ(song.Frame(2, 1), Fired{2});
  EXPECT_EQ(song.Frame(2, 7), Fired{});
  EXPECT_EQ(song.Latch, 0);
  EXPECT_EQ(song.Frame(2, 1), Fired{2});  // a jump back to the first row fires at once
}

TEST(SongTriggers, OrdersWithoutATriggerKeepTheShot) {
  ScriptedSong song;
  for (int32_t order : {7, 11, 12, 13, 17, 34}) {
    song.Latch = 1;
    EXPECT_EQ(song.Frame(order, 1), Fired{}) << order;
    EXPECT_EQ(song.Latch, 1) << order;  // another order's latch is left alone
  }
}

TEST(SongTriggers, OrderFifteenFiresEveryOtherFrameWhileItsFirstRowLasts) {
  ScriptedSong song;
  int fired = 0;
  for (int frame = 0; frame < 8; ++frame) fired += static_cast<int>(song.Frame(15, 1).size());
  EXPECT_EQ(fired, 4);
}

TEST(SongTriggers, AfterTheHandOverOnlyTheClosingOrdersFireAndTheyDoAgainAfterTheWrap) {
  ScriptedSong song;
  EXPECT_EQ(song.Frame(16, 1), Fired{16});
  EXPECT_FALSE(song.SequenceActive);
  song.Frame(16, 2);
  song.CameraMode = director::TCameraMode::MouseSteering;
  for (int32_t order = 0; order <= 13; ++order) {
    EXPECT_EQ(song.Frame(order, 1), Fired{}) << order;
    song.Frame(order, 2);
  }
  EXPECT_EQ(song.CameraMode,
            director::TCameraMode::MouseSteering);  // order 0 after the wrap leaves the user's mode alone
  EXPECT_EQ(song.Frame(14, 1), Fired{14});
  song.Frame(14, 2);
  EXPECT_EQ(song.Frame(15, 1), Fired{15});
  song.Frame(15, 2);
  EXPECT_EQ(song.Frame(16, 1), Fired{16});
}

TEST(SongTriggers, EveryScriptedOrderFiresOnItsFirstRow) {
  ScriptedSong song;
  Fired all;
  for (int32_t order = 0; order <= 16; ++order) {
    for (int32_t row : {0, 1, 1, 2}) {
      const Fired f = song.Frame(order, row);
      all.insert(all.end(), f.begin(), f.end());
    }
  }
  EXPECT_EQ(all, (Fired{1, 2, 3, 4, 5, 6, 8, 9, 10, 14, 15, 16}));
}

TEST(SongTriggers, AFirstRowNoFrameSawStillCutsOnceLateInItsOrder) {
  ScriptedSong song;
  song.Frame(0, 63);
  EXPECT_EQ(song.Frame(1, 5), Fired{1});  // one long frame stepped over row 1
  EXPECT_EQ(song.Frame(1, 9), Fired{});   // once per visit of the order
  EXPECT_EQ(song.Frame(2, 0), Fired{});   // the order starts: its first row is still to come
  EXPECT_EQ(song.Frame(2, 3), Fired{2});
  EXPECT_EQ(song.Frame(7, 4), Fired{});   // an order without a shot of its own
  EXPECT_EQ(song.Frame(8, 1), Fired{8});  // seen on time, as before
  EXPECT_EQ(song.Frame(8, 2), Fired{});   // and not again once its row is over
}

}  // namespace
