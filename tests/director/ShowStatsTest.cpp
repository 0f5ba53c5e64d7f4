// The --stats figures: frame times over the whole run and for each order of the song.
#include <gtest/gtest.h>

#include "director/ShowStats.h"

namespace {

// Shows `count` frames `ms` apart, each ending in `order`.
void Frames(director::TShowStats& stats, double& clock, int count, double ms, int32_t order) {
  for (int i = 0; i < count; ++i) {
    clock += ms / 1000.0;
    stats.FrameShown(clock, order);
  }
}

TEST(ShowStats, FrameTimesCountForTheOrderTheyEndIn) {
  director::TShowStats stats;
  double clock = 100.0;
  stats.FrameShown(clock, 0);  // the first frame only starts the count
  Frames(stats, clock, 99, 10.12, 1);
  Frames(stats, clock, 1, 40.12, 1);
  Frames(stats, clock, 10, 20.12, 2);
  Frames(stats, clock, 5, 15.12, -1);                            // no order known
  Frames(stats, clock, 5, 15.12, director::TShowStats::Orders);  // past the orders counted one by one

  EXPECT_EQ(stats.Frames(), 121);
  EXPECT_EQ(stats.FramesIn(0), 0);
  EXPECT_EQ(stats.MeanFrameMsIn(0), 0.0);
  EXPECT_EQ(stats.PercentileFrameMsIn(0, 0.99), 0.0);
  EXPECT_EQ(stats.FramesIn(1), 100);
  EXPECT_NEAR(stats.MeanFrameMsIn(1), 10.42, 1e-6);
  // p99 of 100 frames is the 99th: the slow one is the 1 % above it; bucket edges are 0.25 ms.
  EXPECT_GE(stats.PercentileFrameMsIn(1, 0.99), 10.12);
  EXPECT_LE(stats.PercentileFrameMsIn(1, 0.99), 10.12 + 0.25);
  EXPECT_GE(stats.PercentileFrameMsIn(1, 1.0), 40.12);
  EXPECT_EQ(stats.FramesIn(2), 10);
  EXPECT_NEAR(stats.MeanFrameMsIn(2), 20.12, 1e-6);
  EXPECT_EQ(stats.FramesIn(-1), 0);
  EXPECT_EQ(stats.FramesIn(director::TShowStats::Orders), 0);

  EXPECT_NEAR(stats.MeanFrameMs(), (99 * 10.12 + 40.12 + 10 * 20.12 + 10 * 15.12) / 120, 1e-6);
  EXPECT_GE(stats.PercentileFrameMs(0.99), 20.12);  // 120 frames: the 119th is one of order 2
  EXPECT_LE(stats.PercentileFrameMs(0.99), 20.12 + 0.05);
}

TEST(ShowStats, NoFramesNoFigures) {
  director::TShowStats stats;
  EXPECT_EQ(stats.MeanFrameMs(), 0.0);
  EXPECT_EQ(stats.PercentileFrameMs(0.99), 0.0);
  stats.FrameShown(1.0, 3);
  EXPECT_EQ(stats.Frames(), 1);
  EXPECT_EQ(stats.FramesIn(3), 0);
  EXPECT_EQ(stats.MeanFrameMs(), 0.0);
}

}  // namespace
