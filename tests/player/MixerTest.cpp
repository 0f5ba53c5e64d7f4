// The inner mixing routines and their selection, on hand-made voices.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "player/Mixer.h"
#include "tests/player/MixerTestSupport.h"

namespace {

// Runs the routine that SelectMixRoutine picks over Count frames from frame 0.
void Mix(VoiceFixture& f, int32_t count) {
  // The selection reads the voice as it stands at this moment, so a test has to set the sample,
  // increment, filter and ramp steps before it calls Mix.
  TVexoXMMixSelection mix = SelectMixRoutine(f.Player, f.Channel());
  // A fatal assertion inside a helper returns from the helper alone. The calling test runs on and
  // then compares a buffer that was not mixed.
  ASSERT_NE(mix.Routine, nullptr);
  int32_t* out = f.Player.MixBuffer;
  mix.Routine(out, count, f.Channel(), mix.Table);
  // The routine moves the pointer it is given past what it wrote: two stereo frames must leave it
  // four values further on.
  EXPECT_EQ(out, f.Player.MixBuffer + count * f.Player.OutputChannels);
}

}  // namespace

// The set folds equal pointers together and null is taken out, so a repeated or an empty entry
// lowers the count. Four interpolations with 12 mono and 24 stereo routines apiece make 4 * 12 + 4
// * 24 = 144.
TEST(MixerTest, EveryTableEntryIsADistinctRoutine) {
  std::set<MixRoutine> all(std::begin(MonoMixRoutines), std::end(MonoMixRoutines));
  all.insert(std::begin(StereoMixRoutines), std::end(StereoMixRoutines));
  all.erase(nullptr);
  EXPECT_EQ(all.size(), 144u);
}

TEST(MixerTest, InterpolatesHalfwayBetweenTwoFrames) {
  // Frames 100 and 200 around position 4.5, at full volume, in every interpolation. The spline
  // and FIR see the neighbours too: a straight line 0, 100, 200, 300 keeps the spline at 150,
  // and the FIR (whose row 2048 is frame i + 1 alone, at half level) reads 200 / 2.
  struct Case {
    uint8_t Mode;
    int32_t Expected;
  };
  // The volume of 4096 scales the results: 100 * 4096 = 409600 for the plain frame and for the
  // halved FIR, 150 * 4096 = 614400 for linear and spline.
  const Case cases[] = {{0, 409600}, {1, 614400}, {2, 614400}, {3, 409600}};
  auto sample = MakeSample({-300, -200, -100, 0, 100, 200, 300, 400, 500, 600, 700});
  for (bool stereo : {false, true}) {
    for (const Case& c : cases) {
      VoiceFixture f(stereo);
      f.Player.InterpolationMode = c.Mode;
      // An increment of exactly 1.0 would switch interpolation off. With 1.5 the chosen mode stays
      // in use, and one frame takes the position from 4.5 to 6.0.
      f.Voice(*sample, 4 * One + (One / 2), One / 2 * 3);
      Mix(f, 1);
      EXPECT_EQ(f.Out(0), c.Expected) << "mode " << int(c.Mode) << " stereo " << stereo;
      if (stereo) {
        EXPECT_EQ(f.Out(0, 1), c.Expected);
      }
      EXPECT_EQ(f.Channel().Position, 6 * One);
    }
  }
}

TEST(MixerTest, FirDeliversHalfTheLevelExceptAtTheOutputRate) {
  auto sample = MakeSample(std::vector<int32_t>(64, 1000));
  VoiceFixture f(true);
  f.Player.InterpolationMode = InterpolationWindowedFIR;
  // One + 1 is the smallest increment above 1.0, just enough to keep the FIR selected while the
  // voice moves on by practically one frame.
  f.Voice(*sample, 8 * One + 12345, One + 1);
  Mix(f, 1);
  const int32_t interpolated = f.Out(0);
  // A constant 1000 comes out near 500. The margin of two sample units allows for a row of
  // coefficients that does not add up to exactly one half.
  EXPECT_NEAR(interpolated, 500 * 4096, 2 * 4096);

  VoiceFixture g(true);
  g.Player.InterpolationMode = InterpolationWindowedFIR;
  g.Voice(*sample, 8 * One, One);  // exactly 1.0: no interpolation
  Mix(g, 1);
  EXPECT_EQ(g.Out(0), 1000 * 4096);
}

TEST(MixerTest, TwoChannelSampleIntoOneOutputAveragesTruncating) {
  // The frame averages are 3.5 and -3.5, which truncate towards zero to 3 and -3. An arithmetic
  // right shift would turn the second into -4 and fail here.
  auto sample = MakeSample({3, 4, -3, -4}, 2);
  VoiceFixture f(false);
  f.Player.InterpolationMode = InterpolationNone;
  f.Voice(*sample, 0, One / 2 * 3, 1);
  Mix(f, 2);  // frames 0 and 1.5 (whole frame 1)
  EXPECT_EQ(f.Out(0), 3);
  EXPECT_EQ(f.Out(1), -3);
}

TEST(MixerTest, TwoChannelSampleKeepsItsSidesApart) {
  auto sample = MakeSample({100, -50, 200, -70}, 2);
  VoiceFixture f(true);
  f.Player.InterpolationMode = InterpolationLinear;
  // Halfway between the frames (100, -50) and (200, -70) lie 150 on the left and -60 on the right.
  // Reading the interleaved values without the stride of two would mix the sides.
  f.Voice(*sample, One / 2, One / 2 * 3, 2);
  Mix(f, 1);
  EXPECT_EQ(f.Out(0), 150 * 2);
  EXPECT_EQ(f.Out(0, 1), -60 * 2);
}

TEST(MixerTest, RampAddsTheStepBeforeUsingTheVolume) {
  auto sample = MakeSample(std::vector<int32_t>(200, 1));
  for (bool stereo : {false, true}) {
    VoiceFixture f(stereo);
    f.Player.InterpolationMode = InterpolationNone;
    // Voice leaves the channel steady, with both steps at 0, so the ramp fields must be written
    // after this call.
    TVexoXMChannel& ch = f.Voice(*sample, 0, One);
    ch.RampVolumeLeft = ch.RampVolumeRight = 0;
    // 131072 is 32 * 4096, or 32 volume units a frame, so 128 frames climb from 0 to 128 * 32 =
    // 4096.
    ch.RampStepLeft = ch.RampStepRight = 131072;
    ch.RampRemaining = 128;
    Mix(f, 128);
    // The sample value is 1, so the output is the volume itself. Using the volume before adding
    // the step would give 0 here and 4064 on frame 127.
    EXPECT_EQ(f.Out(0), 32);
    EXPECT_EQ(f.Out(127), 4096);
    EXPECT_EQ(ch.RampVolumeLeft, 4096 * 4096);
    if (stereo) {
      EXPECT_EQ(f.Out(127, 1), 4096);
      EXPECT_EQ(ch.RampVolumeRight, 4096 * 4096);  // equal sides: the left ramp is copied
    } else {
      EXPECT_EQ(ch.RampVolumeRight, 0);  // one output channel leaves the right side alone
    }
  }
}

TEST(MixerTest, UnequalSidesRampApart) {
  auto sample = MakeSample(std::vector<int32_t>(16, 10));
  VoiceFixture f(true);
  f.Player.InterpolationMode = InterpolationNone;
  TVexoXMChannel& ch = f.Voice(*sample, 0, One);
  ch.RampVolumeLeft = 1000 * 4096;
  ch.RampVolumeRight = -1000 * 4096;  // surround
  // The targets lie ten steps away, so the two frames mixed below stay well inside the ramp.
  ch.RampTargetLeft = 2000 * 4096;
  ch.RampTargetRight = -2000 * 4096;
  ch.RampStepLeft = 100 * 4096;
  ch.RampStepRight = -100 * 4096;
  Mix(f, 2);
  EXPECT_EQ(f.Out(0), 10 * 1100);
  EXPECT_EQ(f.Out(0, 1), -10 * 1100);
  EXPECT_EQ(f.Out(1), 10 * 1200);
  EXPECT_EQ(f.Out(1, 1), -10 * 1200);
  // Copying the left ramp, as is done for equal sides, would leave +1200 * 4096 here.
  EXPECT_EQ(ch.RampVolumeRight, -1200 * 4096);

  // Steady unequal sides use each side's own volume.
  VoiceFixture g(true);
  g.Player.InterpolationMode = InterpolationNone;
  TVexoXMChannel& steady = g.Voice(*sample, 0, One, 100);
  steady.VolumeRight = 300;
  // The ramp volume and its target hold the volume times 4096. They change together with
  // VolumeRight, as in Voice, so the right side is steady at 300 and not on its way there.
  steady.RampVolumeRight = steady.RampTargetRight = 300 * 4096;
  Mix(g, 1);
  EXPECT_EQ(g.Out(0), 1000);
  EXPECT_EQ(g.Out(0, 1), 3000);
}

TEST(MixerTest, FilterKeepsItsHistoryPerSide) {
  // y = (a0 x + b0 h1 + b1 h2) / 4096; low-pass keeps y, high-pass keeps y - x.
  struct Case {
    int32_t Mode;
    int32_t ExpectedH1;
  };
  auto sample = MakeSample({1000, -2000, 1000, -2000, 1000, -2000}, 2);
  // For the left input of 1000 both modes output y = 1000 * 2048 / 4096 = 500. Low-pass stores 500
  // as the newest history value, high-pass stores 500 - 1000 = -500.
  for (const Case c : {Case{0, 1000 * 2048 / 4096 + 0}, Case{1, 500 - 1000}}) {
    VoiceFixture f(true);
    f.Player.InterpolationMode = InterpolationNone;
    TVexoXMChannel& ch = f.Voice(*sample, 0, One, 1);
    ch.FilterEnabled = 1;
    ch.FilterMode = c.Mode;
    ch.FilterA0 = 2048;
    ch.FilterB0 = 4096;
    ch.FilterB1 = 0;
    ch.FilterHistory[0] = 0;
    // Elements 0 and 1 are h1 and h2 of the left side, 2 and 3 those of the right. FilterB1 is 0,
    // so the 7 and the 9 cannot reach the output; they are there to show that h2 is replaced by
    // the old h1, which is 0.
    ch.FilterHistory[1] = 7;
    ch.FilterHistory[2] = 0;
    ch.FilterHistory[3] = 9;
    Mix(f, 1);
    EXPECT_EQ(f.Out(0), 500);
    EXPECT_EQ(f.Out(0, 1), -1000);
    EXPECT_EQ(ch.FilterHistory[0], c.ExpectedH1) << "mode " << c.Mode;
    EXPECT_EQ(ch.FilterHistory[1], 0);
    // The right side gets -2000, so y is -1000, and high-pass keeps -1000 + 2000 = 1000.
    EXPECT_EQ(ch.FilterHistory[2], c.Mode == 0 ? -1000 : -1000 + 2000);
    EXPECT_EQ(ch.FilterHistory[3], 0);
  }
}

TEST(MixerTest, SelectionFollowsTheVoiceState) {
  auto mono = MakeSample({1, 2, 3, 4});
  auto twin = MakeSample({1, 2, 3, 4}, 2);
  VoiceFixture f(true);
  f.Player.InterpolationMode = InterpolationCubicSpline;
  TVexoXMChannel& ch = f.Voice(*mono, 0, One + 1);
  // A one-channel sample, no filter and steady equal sides add nothing to the index, which leaves
  // the start of the spline's block of 24.
  EXPECT_EQ(SelectMixRoutine(f.Player, ch).Routine, StereoMixRoutines[2 * 24]);
  EXPECT_EQ(SelectMixRoutine(f.Player, ch).Table, f.Player.CubicSpline->Table);
  ch.Sample = twin.get();
  ch.FilterEnabled = 1;
  ch.FilterMode = 1;
  // A step on one side is enough to select a ramping routine; RampRemaining is still 0 from Voice.
  ch.RampStepRight = 5;
  // The high-pass filter contributes 2 * 2, which disappears again below when the mode is unknown.
  // The two-channel sample and the one-sided ramp account for the 12 + 6 + 1 that stays.
  EXPECT_EQ(SelectMixRoutine(f.Player, ch).Routine, StereoMixRoutines[2 * 24 + 12 + 6 + 2 * 2 + 1]);
  ch.FilterMode = 7;   // unknown mode: no filter
  ch.Increment = One;  // exactly 1.0: no interpolation
  EXPECT_EQ(SelectMixRoutine(f.Player, ch).Routine, StereoMixRoutines[12 + 6 + 1]);

  VoiceFixture m(false);
  m.Player.InterpolationMode = InterpolationWindowedFIR;
  TVexoXMChannel& mc = m.Voice(*twin, 0, One * 2);
  mc.FilterEnabled = 1;
  mc.RampStepLeft = 1;
  // A block in the mono table has 12 entries instead of 24, since with one output there are no
  // unequal sides to tell apart.
  EXPECT_EQ(SelectMixRoutine(m.Player, mc).Routine, MonoMixRoutines[3 * 12 + 6 + 3 + 1]);
  EXPECT_EQ(SelectMixRoutine(m.Player, mc).Table, m.Player.WindowedFIR->Table);

  // Modes beyond the last are not valid: no routine, so the voice only advances.
  m.Player.InterpolationMode = TVexoXM::InterpolationModes;
  EXPECT_EQ(SelectMixRoutine(m.Player, mc).Routine, nullptr);
}

TEST(MixerTest, InterpolationsMatchTheFormulaForEveryLayout) {
  // Large values make the 32-bit sums of spline and FIR wrap, which the result must follow
  // exactly (linear interpolation takes its product in 64 bits); an odd frame count and unequal
  // sides exercise every path of the routines.
  std::vector<int32_t> values;
  // The fixed seed gives the same values on each run, so a mismatch can be reproduced.
  uint32_t state = 7;
  for (int i = 0; i < 2 * 64; ++i) {
    state = state * 1103515245u + 12345u;
    // The shift clears the sign bit before the cast, so the remainder lies in 0 to 69999. Even
    // times 500 that is at most 34999500, which still fits 32 bits.
    values.push_back(static_cast<int32_t>(state >> 1) % 70000 * (i % 7 == 0 ? 500 : 1));
  }
  TVexoXMCubicSpline spline;
  TVexoXMWindowedFIR fir;
  // Keeps the low 32 bits of a 64-bit sum, as wrapping 32-bit addition would: 2147483648 becomes
  // -2147483648. The way through unsigned types keeps signed overflow out of the test.
  auto wrap = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); };
  for (uint8_t mode : {1, 2, 3}) {
    for (int32_t channels : {1, 2}) {
      auto sample = MakeSample(values, channels);
      // Computes one side of one frame from the whole position i and its 32-bit fraction f,
      // without the routines under test. Divisions truncate towards zero, and their place in the
      // formula matters for a bit-exact match.
      auto reference = [&](int32_t i, uint32_t f, int side) {
        auto d = [&](int32_t k) { return int64_t{sample->Data[channels * k + side]}; };
        if (mode == 1) return static_cast<int32_t>(d(i) + (d(i + 1) - d(i)) * (f >> 16) / 65536);
        if (mode == 2) {
          // The top 10 bits of the fraction pick one of 1024 rows, whose four coefficients apply
          // to frames i - 1 to i + 2.
          const int32_t* c = spline.Row(static_cast<int>(f >> 22));
          int32_t s = 0;
          for (int k = 0; k < 4; ++k) s = wrap(s + d(i - 1 + k) * c[k]);
          return s / 16384;
        }
        // The top 12 bits pick one of 4096 rows. The eight coefficients cover frames i - 3 to i +
        // 4, summed as two halves that wrap separately.
        const int32_t* t = fir.Row(static_cast<int>(f >> 20));
        int32_t s1 = 0, s2 = 0;
        for (int k = 0; k < 4; ++k) s1 = wrap(s1 + d(i - 3 + k) * t[k]);
        for (int k = 0; k < 4; ++k) s2 = wrap(s2 + d(i + 1 + k) * t[4 + k]);
        // The halves are divided by 2 before they are added, so their sum cannot overflow. It also
        // changes the rounding: two sums of 1 give 0 and not 1.
        return wrap(int64_t{s1 / 2} + s2 / 2) / 32768;
      };
      for (bool stereo : {false, true}) {
        VoiceFixture f(stereo);
        f.Player.InterpolationMode = mode;
        // Starting at frame 5 keeps the FIR's reach of three frames back inside the data. Frame 40
        // is at about 50.8, so its reach of four forward ends at 54, below the 64 frames of the
        // two-channel sample.
        const int64_t start = 5 * One + 0x12345678;
        const uint64_t step = One + 0x2468ACE0;
        TVexoXMChannel& ch = f.Voice(*sample, start, step, 3);
        ch.VolumeRight = 5;
        ch.RampVolumeRight = ch.RampTargetRight = 5 * 4096;
        Mix(f, 41);
        for (int32_t n = 0; n < 41; ++n) {
          const uint64_t p = static_cast<uint64_t>(start) + step * n;
          const int32_t i = static_cast<int32_t>(p >> 32);
          const int32_t left = reference(i, static_cast<uint32_t>(p), 0);
          const int32_t right = channels == 2 ? reference(i, static_cast<uint32_t>(p), 1) : left;
          const std::string where = "mode " + std::to_string(mode) + " channels " + std::to_string(channels) +
                                    " frame " + std::to_string(n);
          if (stereo) {
            ASSERT_EQ(f.Out(n), wrap(int64_t{left} * 3)) << where;
            ASSERT_EQ(f.Out(n, 1), wrap(int64_t{right} * 5)) << where;
          } else {
            // With one output the two sides are added with wrapping, then halved, then scaled by
            // the left volume 3. The right volume of 5 must have no effect.
            ASSERT_EQ(f.Out(n), wrap(int64_t{channels == 2 ? wrap(int64_t{left} + right) / 2 : left} * 3))
                << where;
          }
        }
        EXPECT_EQ(ch.Position, static_cast<int64_t>(static_cast<uint64_t>(start) + step * 41));
      }
    }
  }
}

TEST(MixerTest, PairedFramesKeepTheFilterAndRampOrder) {
  // The same voice mixed in one piece and frame by frame gives the same output, history and
  // ramp: the two-frame path must not change what each frame sees.
  auto sample =
      MakeSample({100, -3000, 7000, 20000, -15000, 400, 9000, -8000, 100, 3,   5,   7,   9,   11,  13,
                  15,  -20,   30,   -40,   50,     60,  -70,  80,    90,  100, 110, 120, 130, 140, 150});
  for (uint8_t mode : {1, 2, 3}) {
    auto setUp = [&](VoiceFixture& f) -> TVexoXMChannel& {
      f.Player.InterpolationMode = mode;
      TVexoXMChannel& ch = f.Voice(*sample, 4 * One + 99999, One / 3 * 2, 100);
      // Both feedback coefficients are non-zero, so a frame depends on the two before it, and
      // steps of different size and sign keep the sides apart. Over 21 frames the left volume goes
      // from 100 to 163 and the right from 100 to 58.
      ch.FilterEnabled = 1;
      ch.FilterMode = 1;
      ch.FilterA0 = 3000;
      ch.FilterB0 = 1500;
      ch.FilterB1 = -400;
      ch.RampStepLeft = 4096 * 3;
      ch.RampStepRight = -4096 * 2;
      return ch;
    };
    VoiceFixture whole(true), single(true);
    TVexoXMChannel& a = setUp(whole);
    TVexoXMChannel& b = setUp(single);
    Mix(whole, 21);
    for (int32_t n = 0; n < 21; ++n) {
      // Calls of one frame can use nothing but the state the previous call left in the channel:
      // position, ramp volumes and filter history. That makes them the reference for the paired
      // path.
      TVexoXMMixSelection mix = SelectMixRoutine(single.Player, b);
      int32_t* out = single.Player.MixBuffer + 2 * n;
      mix.Routine(out, 1, b, mix.Table);
    }
    for (int32_t n = 0; n < 21; ++n) {
      EXPECT_EQ(whole.Out(n), single.Out(n)) << "mode " << int(mode) << " frame " << n;
      EXPECT_EQ(whole.Out(n, 1), single.Out(n, 1)) << "mode " << int(mode) << " frame " << n;
    }
    EXPECT_EQ(a.Position, b.Position);
    EXPECT_EQ(a.RampVolumeLeft, b.RampVolumeLeft);
    EXPECT_EQ(a.RampVolumeRight, b.RampVolumeRight);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(a.FilterHistory[k], b.FilterHistory[k]) << k;
  }
}

TEST(MixerTest, FullScaleStepsStayBetweenTheirNeighbours) {
  // An 8-bit sample alternating +127 / -128 (on the 16-bit scale): the step times the weight
  // exceeds 32 bits. Linear lies between its two frames; the spline overshoots them by at most
  // a quarter of the step, never wrapping. A sample with small steps gives, bit for bit, what
  // the 32-bit formula gives.
  std::vector<int32_t> full, small;
  for (int i = 0; i < 64; ++i) {
    full.push_back(i % 2 ? -128 * 256 : 127 * 256);
    // These values stay within -10000 to 9999, so a step times a 16-bit weight is at most 19999 *
    // 65535, below the signed 32-bit limit. The full-scale step of 65280 can pass that limit.
    small.push_back((i * 7919) % 20000 - 10000);
  }
  auto fullSample = MakeSample(full), smallSample = MakeSample(small);
  for (uint8_t mode : {1, 2}) {
    for (bool stereo : {false, true}) {
      VoiceFixture f(stereo), g(stereo);
      f.Player.InterpolationMode = g.Player.InterpolationMode = mode;
      const int64_t start = 8 * One + 0x9000'0000;
      const uint64_t step = One / 7 * 3;
      f.Voice(*fullSample, start, step, 1);
      g.Voice(*smallSample, start, step, 1);
      Mix(f, 33);
      Mix(g, 33);
      for (int32_t n = 0; n < 33; ++n) {
        const uint64_t p = static_cast<uint64_t>(start) + step * n;
        const int32_t i = static_cast<int32_t>(p >> 32);
        const int32_t low = std::min(full[i], full[i + 1]), high = std::max(full[i], full[i + 1]);
        // Linear gets no slack. For the spline, a step of 65280 allows 65280 / 4 + 1 = 16321
        // beyond either neighbour, the 1 being for rounding.
        const int32_t slack = mode == 1 ? 0 : (high - low) / 4 + 1;
        EXPECT_GE(f.Out(n), low - slack) << "mode " << int(mode) << " frame " << n;
        EXPECT_LE(f.Out(n), high + slack) << "mode " << int(mode) << " frame " << n;
        if (mode == 1) {
          const uint32_t w = static_cast<uint32_t>(p) >> 16;
          // The product is formed unsigned and read back as signed, so the division truncates
          // towards zero for falling steps too.
          const int32_t old = static_cast<int32_t>(
              static_cast<uint32_t>(small[i]) +
              static_cast<uint32_t>(static_cast<int32_t>(static_cast<uint32_t>(small[i + 1] - small[i]) * w) /
                                    65536));
          EXPECT_EQ(g.Out(n), old) << "frame " << n;
        }
      }
    }
  }
}
