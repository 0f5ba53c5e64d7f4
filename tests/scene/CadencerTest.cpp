// The frame timer: at most every MinDeltaTime, deltaTime from the previous call, first delta = newTime.
#include <gtest/gtest.h>

#include <vector>

#include "scene/GLCadencer.h"

TEST(Cadencer, CallsAtMostEveryMinDeltaTime) {
  TGLCadencer cadencer;
  cadencer.MinDeltaTime = 0.01;
  std::vector<std::pair<double, double>> calls;
  cadencer.OnProgress = [&](TGLCadencer*, double delta, double now) { calls.emplace_back(delta, now); };
  const double clock[] = {0.005, 0.02, 0.025, 0.031, 0.5};
  for (double t : clock) cadencer.ProgressAt(t);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_DOUBLE_EQ(calls[0].first, 0.02);  // the first delta equals newTime
  EXPECT_DOUBLE_EQ(calls[0].second, 0.02);
  EXPECT_NEAR(calls[1].first, 0.011, 1e-12);
  EXPECT_NEAR(calls[2].first, 0.469, 1e-12);
  cadencer.Enabled = false;
  EXPECT_FALSE(cadencer.ProgressAt(2.0));
}

TEST(Cadencer, ClockIsMonotonicFromConstruction) {
  TGLCadencer cadencer;
  double a = cadencer.CurrentClock();
  double b = cadencer.CurrentClock();
  EXPECT_GE(a, 0);
  EXPECT_GE(b, a);
  EXPECT_LT(a, 1.0);
}
