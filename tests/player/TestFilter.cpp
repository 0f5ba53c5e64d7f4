// Macros and the resonant filter.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/player/TestModuleSupport.h"

namespace {

// Checks how a channel turns cutoff, resonance and mode into filter coefficients, and how macro
// text and effect cells change those settings. Each test except the last works on a fixture whose
// module is already cleared and set to 44100 Hz, writes channel fields directly and then calls
// channel methods. The expectations build on the state after clearing: cutoff 127, resonance 0,
// mode 0 and the filter off. Channel refers into Module, so Module must stay declared first,
// because members are initialised in declaration order.
struct FilterFixture {
  StandaloneModule Module;
  TVexoXMChannel& Channel = Module.Channel(0);
};

}  // namespace

TEST(Filter, CutoffToFrequency) {
  struct Case {
    int32_t Cutoff, Normal, Extended;
  };
  // The frequency doubles every 24 cutoff steps in the normal range and every 20 in the extended
  // one: from 64 to 96 is 32 steps, so 831 * 2^(32/24) is about 2093 and 1202 * 2^(32/20) about
  // 3644. Cutoff 200 gives the same results as 127, the upper limit.
  const Case cases[] = {{0, 131, 131},    {32, 330, 397},     {64, 831, 1202},
                        {96, 2093, 3644}, {127, 5124, 10671}, {200, 5124, 10671}};
  FilterFixture f;
  for (const Case& c : cases) {
    f.Module->ExtendedFilterRange = 0;
    EXPECT_EQ(f.Channel.CutoffToFrequency(c.Cutoff, 256), c.Normal) << c.Cutoff;
    f.Module->ExtendedFilterRange = 1;
    EXPECT_EQ(f.Channel.CutoffToFrequency(c.Cutoff, 256), c.Extended) << c.Cutoff;
  }
  f.Module->ExtendedFilterRange = 0;
  // At 8000 Hz the 5124 expected above for cutoff 127 exceeds half the sample rate, so the result
  // is capped at 4000.
  f.Module->SampleRate = 8000;
  EXPECT_EQ(f.Channel.CutoffToFrequency(127, 256), 4000);
}

TEST(Filter, Coefficients) {
  struct Case {
    int32_t Cutoff, Resonance, Mode, A0, B0, B1;
  };
  // In the mode 0 rows the three coefficients add up to 4096, as in 619 + 4639 - 1162; in the mode
  // 1 row A0 equals B0 + B1, 7883 - 3841 = 4042.
  const Case cases[] = {
      {127, 0, 0, 619, 4639, -1162},
      {64, 0, 0, 45, 7289, -3238},
      {127, 127, 0, 1877, 5741, -3522},
      {64, 64, 1, 4042, 7883, -3841},
  };
  for (const Case& c : cases) {
    FilterFixture f;
    f.Channel.FilterCutoff = c.Cutoff, f.Channel.FilterResonance = c.Resonance, f.Channel.FilterMode = c.Mode;
    // Nonzero beforehand, so that the check for 0 below proves that UpdateFilter(true) clears the
    // history.
    f.Channel.FilterHistory[2] = 5;
    f.Channel.UpdateFilter(true);
    EXPECT_EQ(f.Channel.FilterA0, c.A0) << c.Cutoff << "/" << c.Resonance;
    EXPECT_EQ(f.Channel.FilterB0, c.B0) << c.Cutoff << "/" << c.Resonance;
    EXPECT_EQ(f.Channel.FilterB1, c.B1) << c.Cutoff << "/" << c.Resonance;
    EXPECT_EQ(f.Channel.FilterHistory[2], 0);
    EXPECT_EQ(f.Channel.FilterEnabled, 1);
  }
}

TEST(Filter, HistoryKeptWhileRunningAndUnknownModeKeepsCoefficients) {
  FilterFixture f;
  f.Channel.UpdateFilter(true);
  f.Channel.FilterHistory[0] = 9;
  f.Channel.FilterMode = 5;
  const int32_t a0 = f.Channel.FilterA0;
  // Without a new cutoff the A0 check would prove nothing, since the same settings give the same
  // coefficients.
  f.Channel.FilterCutoff = 10;
  f.Channel.UpdateFilter(!f.Channel.FilterEnabled);
  EXPECT_EQ(f.Channel.FilterHistory[0], 9);
  EXPECT_EQ(f.Channel.FilterA0, a0);
}

TEST(Filter, ResonanceEffectIsClamped) {
  FilterFixture f;
  f.Channel.Cell = {0, 0, 0, 26, 200};
  f.Channel.ProcessRow();
  EXPECT_EQ(f.Channel.FilterResonance, 127);
  EXPECT_EQ(f.Channel.FilterEnabled, 1);
}

TEST(Macros, DefaultConfiguration) {
  struct Case {
    const char* Name;
    int32_t ActiveMacro, Parameter;
    int32_t Cutoff, Resonance;
    bool Enabled;
  };
  // A parameter below 0x80 runs the active macro with that value, while 0x8F and 0x90 select
  // macros of their own: 0x8F gives resonance 15 * 8 = 120.
  const Case cases[] = {
      {"Z40 sets the cutoff", 0, 0x40, 64, 0, true},
      {"Z8F sets the resonance", 0, 0x8F, 127, 120, true},
      {"Z90 is an empty macro", 0, 0x90, 127, 0, false},
      {"EF1 then Z20: empty parameter macro 1", 1, 0x20, 127, 0, false},
  };
  for (const Case& c : cases) {
    FilterFixture f;
    f.Channel.ActiveMacro = c.ActiveMacro;
    f.Channel.Cell = {0, 0, 0, 35, c.Parameter};
    f.Channel.RunMacroEffect();
    EXPECT_EQ(f.Channel.FilterCutoff, c.Cutoff) << c.Name;
    EXPECT_EQ(f.Channel.FilterResonance, c.Resonance) << c.Name;
    EXPECT_EQ(f.Channel.FilterEnabled, c.Enabled) << c.Name;
  }
}

TEST(Macros, CommandsAndSyntax) {
  struct Case {
    const char* Name;
    const char* Macro;
    int32_t Value;
    int32_t Cutoff, Resonance, Mode;
    bool Enabled;
  };
  // After F0F0 come two command digits (00 cutoff, 01 resonance, 02 mode) and the value, where z
  // inserts the Value argument. Mode is the value divided by 16, so 0x10 gives 1. A mode of 0x20
  // leaves the filter off, whereas the rejected cutoff 0x80 still switches it on.
  const Case cases[] = {
      {"high-pass", "F0F00210", 0, 127, 0, 1, true},
      {"low-pass", "F0F00200", 0, 127, 0, 0, true},
      {"mode value 32 ignored", "F0F00220", 0, 127, 0, 0, false},
      {"mode value 64 ignored", "F0F00240", 0, 127, 0, 0, false},
      {"lower-case f", "f0f001z", 5, 127, 5, 0, true},
      {"not F0F0", "F1F0000z", 5, 127, 0, 0, false},
      {"fixed value", "F0F00030", 0, 48, 0, 0, true},
      {"cutoff of 128 keeps the old one", "F0F00080", 0, 127, 0, 0, true},
      {"unknown command", "F0F00330", 0, 127, 0, 0, false},
      {"lower-case hex is no digit", "F0F000a0", 0, 0, 0, 0, true},
      {"no command digits", "F0F0xx10", 0, 127, 0, 0, false},
  };
  for (const Case& c : cases) {
    FilterFixture f;
    char macro[32] = {};
    std::memcpy(macro, c.Macro, std::strlen(c.Macro));
    f.Channel.ExecuteMacro(macro, c.Value, false);
    EXPECT_EQ(f.Channel.FilterCutoff, c.Cutoff) << c.Name;
    EXPECT_EQ(f.Channel.FilterResonance, c.Resonance) << c.Name;
    EXPECT_EQ(f.Channel.FilterMode, c.Mode) << c.Name;
    EXPECT_EQ(f.Channel.FilterEnabled, c.Enabled) << c.Name;
  }
}

TEST(Macros, LargeCutoffJumpWaitsWhileTheRampFadesOut) {
  FilterFixture f;
  f.Channel.UpdateFilter(true);
  const int32_t a0 = f.Channel.FilterA0;
  f.Channel.Volume = 0;
  f.Channel.RampVolumeLeft = f.Channel.RampVolumeRight = 4096;
  char macro[32] = "F0F00010";
  f.Channel.ExecuteMacro(macro, 0, false);
  EXPECT_EQ(f.Channel.FilterCutoff, 16);
  EXPECT_EQ(f.Channel.FilterA0, a0);  // not recomputed
  f.Channel.Volume = 1;
  // The cutoff is already 16 from the first call, so the coefficients must be recomputed even
  // though this call doesn't change it.
  f.Channel.ExecuteMacro(macro, 0, false);
  EXPECT_NE(f.Channel.FilterA0, a0);
}

TEST(Macros, SmoothCutoffReachesTheTargetOnTheLastTick) {
  FilterFixture f;
  f.Module->Speed = 4;
  f.Channel.Cell = {0, 0, 0, 37, 63};
  std::vector<int32_t> cutoffs;
  // From 127 to 63 is a distance of 64, so each of the 4 ticks moves the cutoff by 16.
  for (int tick = 0; tick < 4; ++tick) {
    f.Channel.Tick = tick;
    f.Channel.RunMacroEffect();
    cutoffs.push_back(f.Channel.FilterCutoff);
  }
  EXPECT_EQ(cutoffs, (std::vector<int32_t>{111, 95, 79, 63}));
}

// At speed 0 there is nothing to slide over: the target applies at once.
TEST(Macros, SmoothAtSpeedZeroAppliesTheTarget) {
  FilterFixture f;
  f.Module->Speed = 0;
  f.Channel.Cell = {0, 0, 0, 37, 20};
  f.Channel.Tick = 0;
  f.Channel.RunMacroEffect();
  EXPECT_EQ(f.Channel.FilterCutoff, 20);
}

// With one output channel only the left ramp tells whether the voice is fading out.
TEST(Macros, CutoffJumpDeferralLooksAtTheRightRampInStereoOnly) {
  for (bool stereo : {true, false}) {
    TVexoXM player(44100, 64, stereo);
    TVexoXMChannel& channel = *player.Module->Channels[0];
    channel.UpdateFilter(true);
    const int32_t a0 = channel.FilterA0;
    channel.Volume = 0;
    channel.RampVolumeLeft = 4096;
    channel.RampVolumeRight = 0;
    char macro[32] = "F0F00010";
    channel.ExecuteMacro(macro, 0, false);
    // The right ramp is 0: in stereo that is enough to recompute at once, while in mono the left
    // ramp of 4096 alone defers it and A0 stays.
    EXPECT_EQ(channel.FilterA0 == a0, !stereo) << (stereo ? "stereo" : "mono");
  }
}
