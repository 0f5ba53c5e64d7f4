// The voice driver: settling positions at loop ends and ping-pong turns, cutting runs into
// pieces, ending voices and handing their last value to click removal.
#include <gtest/gtest.h>

#include <string>

#include "player/VoiceDriver.h"
#include "tests/player/MixerTestSupport.h"

namespace {

// Drives single voices through PrepareRun and MixChannel and checks where they stand, what they
// mixed and whether they still play. Positions and increments are fixed point with 32 fraction
// bits, so At(1.5) is one and a half frames. PrepareRun first brings a position that has passed a
// loop bound back to a valid one, then returns how many frames can be mixed before the next bound.
// The MixChannel tests cover longer runs made of such pieces, including loops, ramps, silence and
// the sample's end.
int64_t At(double frames) {
  return static_cast<int64_t>(frames * 4294967296.0);
}

// Each frame holds 100, the value the filter test later expects in its history. The guard frames
// are refreshed last, once the loop fields have their final values.
std::unique_ptr<TVexoXMSample> LoopedSample(int32_t length, int32_t loopStart, int32_t loopLength,
                                            bool pingPong) {
  auto sample = MakeSample(std::vector<int32_t>(static_cast<size_t>(length), 100));
  sample->Loop = 1;
  sample->PingPong = pingPong ? 1 : 0;
  sample->LoopStart = loopStart;
  sample->LoopLength = loopLength;
  sample->UpdateGuardFrames();
  return sample;
}

}  // namespace

TEST(VoiceDriverTest, PrepareRunSettlesThePositionAtTheBounds) {
  struct Case {
    const char* What;
    bool PingPong;
    bool Backward;
    double Position;
    double Expected;
    bool ExpectedBackward;
  };
  // The loop covers 100 to 200. A ping-pong turn reflects at the bound, 2 * 200 - 200.25 = 199.75,
  // while a forward loop moves by the loop length, 99.5 + 100 = 199.5. Reflecting 40 would give
  // 160, beyond the middle at 150, so the start is used. Exactly 200 reflects onto the end itself,
  // and the position becomes 299, the last frame of the 300-frame sample.
  const Case cases[] = {
      {"forward loop end wraps to the start", false, false, 200.25, 100.25, false},
      {"ping-pong end mirrors", true, false, 200.25, 199.75, true},
      {"ping-pong start mirrors", true, true, 99.5, 100.5, false},
      {"ping-pong overshoot past the middle lands on the start", true, true, 40.0, 100.0, false},
      {"ping-pong mirror onto the end goes to the last frame", true, false, 200.0, 299.0, true},
      {"backward forward-loop wraps to the end", false, true, 99.5, 199.5, true},
      {"a forward voice before the loop plays into it", false, false, 50.5, 50.5, false},
  };
  for (const Case& c : cases) {
    auto sample = LoopedSample(300, 100, 100, c.PingPong);
    VoiceFixture f(true);
    TVexoXMChannel& ch = f.Voice(*sample, At(c.Position), One);
    ch.Backward = c.Backward;
    // At least one frame must remain after settling, or a caller that works piece by piece would
    // make no progress.
    EXPECT_GE(PrepareRun(f.Player, ch, 1), 1) << c.What;
    EXPECT_EQ(ch.Position, At(c.Expected)) << c.What;
    EXPECT_EQ(ch.Backward != 0, c.ExpectedBackward) << c.What;
  }
}

TEST(VoiceDriverTest, PrepareRunCountsFramesBeforeTheNextBound) {
  struct Case {
    const char* What;
    double Position;
    uint64_t Increment;
    bool Backward;
    int32_t Count;
    int32_t Expected;
  };
  // The last two rows show the cap and not the sample's end: 2^20 frames would last 299593 output
  // frames at step 3.5 and 128 at step 8192.
  const Case cases[] = {
      {"a forward piece stops before the loop end", 190.0, One, false, 1000, 10},
      {"a backward piece stops at the loop start", 110.0, One, true, 1000, 10},
      {"the count caps the piece", 100.0, One, false, 5, 5},
      {"increment 3.5 caps pieces at 4096 frames", 0.0, One * 7 / 2, false, 100000, 4096},
      {"huge increments still allow 2 frames", 0.0, One * 8192, false, 100000, 2},
  };
  for (const Case& c : cases) {
    // Cases with a step above One use the whole sample with its loop switched off; the others loop
    // from 100 to 200.
    auto sample = LoopedSample(1 << 20, c.Increment > One ? 0 : 100, c.Increment > One ? 1 << 20 : 100, true);
    sample->Loop = c.Increment > One ? 0 : 1;
    VoiceFixture f(true);
    TVexoXMChannel& ch = f.Voice(*sample, At(c.Position), c.Increment);
    ch.Backward = c.Backward;
    EXPECT_EQ(PrepareRun(f.Player, ch, c.Count), c.Expected) << c.What;
  }
}

TEST(VoiceDriverTest, SampleEndStopsTheVoiceAndHandsOverItsLastValue) {
  // Length 1000 at step 1.5: positions 0, 1.5, .. 999 are mixed (667 frames), then the end.
  std::vector<int32_t> values(1000);
  // Each value equals its index, so an output frame shows directly which sample frame was read.
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int32_t>(i);
  auto sample = MakeSample(values);
  VoiceFixture f(true, 1024);
  f.Player.InterpolationMode = InterpolationNone;
  TVexoXMChannel& ch = f.Voice(*sample, 0, One / 2 * 3, 1);
  MixChannel(f.Player, ch, 0, 1000);
  EXPECT_FALSE(ch.Active);
  EXPECT_EQ(f.Out(666), 999);
  EXPECT_EQ(f.Out(667), 0);
  // The voice stops at 999 rather than at silence, so that value goes to click removal to be
  // smoothed. The channel's own copy is then zero.
  EXPECT_EQ(f.Player.Module->ClickRemovalLeft, 999);
  EXPECT_EQ(f.Player.Module->ClickRemovalRight, 999);
  EXPECT_EQ(ch.LastMixLeft, 0);
}

TEST(VoiceDriverTest, LoopedVoicePlaysThroughItsLoopSeamlessly) {
  std::vector<int32_t> values(20);
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int32_t>(i);
  auto sample = MakeSample(values);
  sample->Loop = 1;
  sample->LoopStart = 10;
  sample->LoopLength = 10;
  sample->UpdateGuardFrames();
  VoiceFixture f(false);
  f.Player.InterpolationMode = InterpolationNone;
  TVexoXMChannel& ch = f.Voice(*sample, 0, One, 1);
  MixChannel(f.Player, ch, 0, 40);
  EXPECT_TRUE(ch.Active);
  // Frames 0 to 19 run straight through to the loop's end; after that frames 20 to 29 read 10 to
  // 19 again, with no frame dropped or doubled at the seam.
  for (int32_t i = 0; i < 40; ++i) EXPECT_EQ(f.Out(i), i < 20 ? i : 10 + (i - 20) % 10) << "frame " << i;
}

TEST(VoiceDriverTest, RampEndingAtSilenceStopsTheVoiceThere) {
  auto sample = MakeSample(std::vector<int32_t>(1000, 1));
  VoiceFixture f(true);
  f.Player.InterpolationMode = InterpolationNone;
  TVexoXMChannel& ch = f.Voice(*sample, 0, One, 2048);
  ch.RampTargetLeft = ch.RampTargetRight = 0;
  // 2048 * 4096 / 50 is 167772.16, cut to 167772, so fifty steps stop 8 short of zero. The ramp's
  // end must therefore set the target itself, as the check of RampVolumeLeft further down
  // requires.
  ch.RampStepLeft = ch.RampStepRight = -(2048 * 4096) / 50;
  ch.RampRemaining = 50;
  // With the fade-out used up, a ramp that ends at zero can never become audible again, so the
  // voice may stop there.
  ch.FadeoutVolume = 0;
  MixChannel(f.Player, ch, 0, 200);
  EXPECT_FALSE(ch.Active);
  EXPECT_NE(f.Out(48), 0);
  EXPECT_EQ(f.Out(50), 0);
  // The position stops at the ramp's last frame, not at the 200 frames asked for.
  EXPECT_EQ(ch.Position, 50 * One);
  EXPECT_EQ(ch.RampRemaining, 0);
  EXPECT_EQ(f.Player.Module->ClickRemovalLeft, 0);  // ramped to silence: nothing to smooth

  // With the fade-out still running the voice stays on, steady and silent.
  VoiceFixture g(true);
  TVexoXMChannel& on = g.Voice(*sample, 0, One, 2048);
  on.RampTargetLeft = on.RampTargetRight = 0;
  on.RampStepLeft = on.RampStepRight = -(2048 * 4096) / 50;
  on.RampRemaining = 50;
  MixChannel(g.Player, on, 0, 200);
  EXPECT_TRUE(on.Active);
  EXPECT_EQ(on.Position, 200 * One);
  EXPECT_EQ(on.RampVolumeLeft, 0);
}

TEST(VoiceDriverTest, SilentVoicesAdvanceAndRunTheFilterOnlyWhenItIsOn) {
  auto sample = LoopedSample(300, 100, 100, true);
  for (bool filter : {false, true}) {
    VoiceFixture f(true);
    f.Player.InterpolationMode = InterpolationNone;
    TVexoXMChannel& ch = f.Voice(*sample, At(150), One / 2 * 3, 0);
    ch.Backward = 1;
    ch.FilterEnabled = filter;
    // 4096 stands for a factor of one, so with the filter on the history takes the sample's 100
    // unchanged.
    ch.FilterA0 = 4096;
    ch.FilterHistory[0] = 0;
    MixChannel(f.Player, ch, 0, 10);
    EXPECT_TRUE(ch.Active);
    EXPECT_TRUE(ch.Backward) << "a silent voice keeps its direction";
    // Ten frames backward at step 1.5 cover 15, from 150 to 135, which stays inside the loop and
    // needs no turn.
    EXPECT_EQ(ch.Position, At(135));
    EXPECT_EQ(ch.FilterHistory[0], filter ? 100 : 0);
    EXPECT_EQ(f.Out(9), 0);
  }
}

TEST(VoiceDriverTest, InactiveOrStoppedVoicesAreSkipped) {
  auto sample = MakeSample({5, 5, 5});
  VoiceFixture f(true);
  TVexoXMChannel& ch = f.Voice(*sample, 0, 0);
  MixChannel(f.Player, ch, 0, 3);
  EXPECT_FALSE(ch.Active) << "no increment switches the voice off";
  // Switched on again so that the call gets as far as the missing sample, which must be noticed
  // before the position moves.
  ch.Active = 1;
  ch.Increment = One;
  ch.Sample = nullptr;
  MixChannel(f.Player, ch, 0, 3);
  EXPECT_EQ(f.Out(0), 0);
  EXPECT_EQ(ch.Position, 0);
}

TEST(VoiceDriverTest, LoopsThatDoNotFitTheSampleNeverLeadOutsideIt) {
  struct Case {
    const char* What;
    int32_t LoopStart, LoopLength;
    uint64_t Increment;
    bool EndsInTheEnd;
  };
  const Case cases[] = {
      // After wrapping by one loop length the position is still past the loop's end: one frame
      // at a time, and the voice walks on to the sample's end.
      {"a one-frame loop at step 3.5", 100, 1, One * 7 / 2, true},
      // The loop's end lies beyond the sample: the voice loops at the sample's end.
      {"a loop reaching past the end", 250, 100, One, false},
      {"a ping-pong loop reaching past the end", 250, 100, One * 3 / 2, false},
  };
  for (const Case& c : cases) {
    // The loop type is taken from the case's description: a name containing "ping" makes it a
    // ping-pong loop, so rewording a case can change what it tests.
    auto sample =
        LoopedSample(300, c.LoopStart, c.LoopLength, std::string(c.What).find("ping") != std::string::npos);
    VoiceFixture f(true, 2000);
    // This mode also reads frames around the position, which makes it the strictest about staying
    // inside the sample.
    f.Player.InterpolationMode = InterpolationWindowedFIR;
    TVexoXMChannel& ch = f.Voice(*sample, 0, c.Increment, 1);
    MixChannel(f.Player, ch, 0, 2000);
    EXPECT_EQ(ch.Active == 0, c.EndsInTheEnd) << c.What;
    if (!c.EndsInTheEnd) {
      EXPECT_GE(ch.Position, int64_t{c.LoopStart} << 32) << c.What;
      // The position may rest on the loop's end until the next piece wraps it.
      EXPECT_LE(ch.Position, (int64_t{300} << 32) + static_cast<int64_t>(c.Increment)) << c.What;
    }
  }
}
