// The filter's response to sine waves at the chip clock, at and around its cutoff.
#include <gtest/gtest.h>

#include <cmath>

#include "emulator/chips/SidFilter.h"
#include "tests/sid/SidRig.h"

namespace sidtest {
namespace {

using emulator::SidFilter;
using emulator::SidModel;

// The amplitude of the filter's answer to a unit sine of `hz`, once it has settled.
double Gain(SidFilter& filter, double hz) {
  const int settle = int(Clock * 0.05), measure = int(Clock / hz * 20);
  double peak = 0;
  for (int i = 0; i < settle + measure; ++i) {
    const float out = filter.Clock(float(std::sin(2 * M_PI * hz * i / Clock)));
    if (i >= settle) peak = std::max(peak, double(std::fabs(out)));
  }
  return peak;
}

struct FilterCase {
  SidModel Model;
  uint16_t Cutoff;
  uint8_t Mode;
  double FrequencyFactor;  // the test tone as a multiple of the cutoff
  double Expected;
};

class FilterResponseTest : public testing::TestWithParam<FilterCase> {};

TEST_P(FilterResponseTest, GainAroundTheCutoff) {
  const FilterCase c = GetParam();
  SidFilter filter;
  filter.Reset();
  filter.SetModel(c.Model);
  filter.SetCutoff(c.Cutoff);
  filter.SetResonance(0);
  filter.SetMode(c.Mode);
  const double fc = SidFilter::CutoffHz(c.Model, c.Cutoff);
  EXPECT_NEAR(Gain(filter, fc * c.FrequencyFactor), c.Expected, c.Expected * 0.1) << "cutoff " << fc << " Hz";
}

constexpr uint8_t LP = SidFilter::LowPass, BP = SidFilter::BandPass, HP = SidFilter::HighPass;

// Two poles: -3 dB at the cutoff, 12 dB per octave beyond it; the band pass peaks there.
INSTANTIATE_TEST_SUITE_P(Responses, FilterResponseTest,
                         testing::Values(FilterCase{SidModel::Mos8580, 1024, LP, 1.0, 0.707},
                                         FilterCase{SidModel::Mos8580, 1024, LP, 0.1, 1.0},
                                         FilterCase{SidModel::Mos8580, 1024, LP, 4.0, 1.0 / 16},
                                         FilterCase{SidModel::Mos8580, 300, HP, 1.0, 0.707},
                                         FilterCase{SidModel::Mos8580, 300, HP, 0.25, 1.0 / 16},
                                         FilterCase{SidModel::Mos8580, 300, BP, 1.0, 0.707},
                                         FilterCase{SidModel::Mos6581, 1500, LP, 1.0, 0.707},
                                         FilterCase{SidModel::Mos6581, 1500, LP, 4.0, 1.0 / 16},
                                         FilterCase{SidModel::Mos6581, 0, LP, 1.0, 0.707}));

TEST(FilterTest, ResonanceRaisesTheGainAtTheCutoff) {
  SidFilter filter;
  filter.Reset();
  filter.SetModel(SidModel::Mos8580);
  filter.SetCutoff(1024);
  filter.SetMode(LP);
  const double fc = SidFilter::CutoffHz(SidModel::Mos8580, 1024);
  filter.SetResonance(15);
  EXPECT_GT(Gain(filter, fc), 3.0);
}

TEST(FilterTest, LowAndHighPassTogetherNotchTheCutoff) {
  SidFilter filter;
  filter.Reset();
  filter.SetModel(SidModel::Mos6581);
  filter.SetCutoff(1500);
  filter.SetMode(LP | HP);
  const double fc = SidFilter::CutoffHz(SidModel::Mos6581, 1500);
  EXPECT_LT(Gain(filter, fc), 0.05);
  EXPECT_GT(Gain(filter, fc / 8), 0.9);
}

TEST(FilterTest, CutoffCurvesOfTheTwoChips) {
  // The 8580 runs nearly straight from about 30 Hz to 12 kHz; the 6581 sits near 200 Hz over
  // its low values and rises steeply in the middle.
  EXPECT_NEAR(SidFilter::CutoffHz(SidModel::Mos8580, 0), 30, 5);
  EXPECT_NEAR(SidFilter::CutoffHz(SidModel::Mos8580, 2047), 12000, 600);
  EXPECT_NEAR(SidFilter::CutoffHz(SidModel::Mos8580, 1024) * 2, SidFilter::CutoffHz(SidModel::Mos8580, 2047),
              200);
  EXPECT_NEAR(SidFilter::CutoffHz(SidModel::Mos6581, 0), 200, 20);
  EXPECT_LT(SidFilter::CutoffHz(SidModel::Mos6581, 400), 600);
  EXPECT_NEAR(SidFilter::CutoffHz(SidModel::Mos6581, 2047), 12000, 600);
  for (uint16_t v = 1; v < 2048; ++v) {
    ASSERT_GT(SidFilter::CutoffHz(SidModel::Mos6581, v), SidFilter::CutoffHz(SidModel::Mos6581, v - 1));
    ASSERT_GT(SidFilter::CutoffHz(SidModel::Mos8580, v), SidFilter::CutoffHz(SidModel::Mos8580, v - 1));
  }
}

// Through the chip: a voice routed to the low pass loses its overtones above the cutoff, and
// the routing bit decides.
TEST(FilterRoutingTest, RoutedVoiceLosesItsOvertones) {
  double fifth[2];
  for (bool routed : {false, true}) {
    SidRig rig(SidModel::Mos8580);
    rig.SetFrequency(0, FrequencyValue(500));
    rig.Poke(0x15, 0);
    rig.Poke(0x16, 20);  // 160: about 1 kHz
    rig.Poke(0x17, routed ? 0x01 : 0x00);
    rig.Poke(0x18, 0x1F);
    rig.Poke(5, 0x00);
    rig.Poke(6, 0xF0);
    rig.Poke(4, 0x21);
    auto mag = Spectrum(rig.Render(1 << 15));
    fifth[routed] = LevelAt(mag, 1 << 15, 2500, 10) / LevelAt(mag, 1 << 15, 500, 10);
  }
  EXPECT_LT(fifth[1], fifth[0] / 4);  // 2.5 times the cutoff: about 1/6
}

}  // namespace
}  // namespace sidtest
