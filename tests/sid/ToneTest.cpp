// Tones as the frequency register sets them, seen in the spectrum of the rendered sound.
#include <gtest/gtest.h>

#include "tests/sid/SidRig.h"

namespace sidtest {
namespace {

using emulator::SidModel;

constexpr size_t Size = 1 << 17;  // 2.7 s at 48 kHz

void PlayVoice1(SidRig& rig, uint16_t frequency, int waveform) {
  rig.SetFrequency(0, frequency);
  rig.Poke(2, 0x00);
  rig.Poke(3, 0x08);  // pulse width half way
  rig.Poke(5, 0x00);  // fastest attack and decay
  rig.Poke(6, 0xF0);  // full sustain
  rig.Poke(0x18, 0x0F);
  rig.Poke(4, waveform | 1);
}

struct ToneCase {
  SidModel Model;
  int Waveform;
};

class ToneTest : public testing::TestWithParam<ToneCase> {};

TEST_P(ToneTest, FrequencyValue7493PlaysConcertA) {
  SidRig rig(GetParam().Model);
  PlayVoice1(rig, 7493, GetParam().Waveform);
  auto mag = Spectrum(rig.Render(Size));
  EXPECT_NEAR(PeakHz(mag, Size, 300, 600), 440.0, 0.1);
  // The strongest thing in the whole band is this note.
  EXPECT_NEAR(PeakHz(mag, Size, 20, 20000), 440.0, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Waveforms, ToneTest,
                         testing::Values(ToneCase{SidModel::Mos6581, 0x10}, ToneCase{SidModel::Mos6581, 0x20},
                                         ToneCase{SidModel::Mos6581, 0x40},
                                         ToneCase{SidModel::Mos8580, 0x20}));

// A sawtooth whose period is a whole number of cycles (512) has overtones only at multiples of
// its frequency; anything between them folded back in the conversion to 48 kHz.
TEST(ResamplingTest, OvertonesAboveTheBandDoNotFoldBack) {
  SidRig rig;
  PlayVoice1(rig, 0x8000, 0x20);
  const double f = Clock / 512;
  auto mag = Spectrum(rig.Render(Size));
  const double fundamental = LevelAt(mag, Size, f);
  ASSERT_GT(fundamental, 0.05);
  double worst = 0, worstHz = 0;
  for (size_t i = size_t(50 / BinHz(Size)); i < size_t(20000 / BinHz(Size)); ++i) {
    const double hz = double(i) * BinHz(Size);
    const double harmonic = std::round(hz / f) * f;
    if (std::fabs(hz - harmonic) < 20) continue;
    if (mag[i] > worst) worst = mag[i], worstHz = hz;
  }
  EXPECT_LT(20 * std::log10(worst / fundamental), -70) << "at " << worstHz << " Hz";
}

// Ring modulation: voice 3's triangle takes the sign of voice 2's square, which moves its
// energy to the sum and difference frequencies. Voice 2 itself stays silent.
TEST(RingModulationTest, MovesTheToneToSumAndDifference) {
  for (bool ring : {false, true}) {
    SidRig rig;
    rig.SetFrequency(1, FrequencyValue(300));
    rig.SetFrequency(2, FrequencyValue(1000));
    rig.Poke(2 * 7 + 5, 0x00);
    rig.Poke(2 * 7 + 6, 0xF0);
    rig.Poke(0x18, 0x0F);
    rig.Poke(2 * 7 + 4, 0x11 | (ring ? 0x04 : 0));
    auto mag = Spectrum(rig.Render(Size));
    const double at1000 = LevelAt(mag, Size, 1000), at700 = LevelAt(mag, Size, 700),
                 at1300 = LevelAt(mag, Size, 1300);
    if (ring) {
      EXPECT_GT(at700, 10 * at1000);
      EXPECT_GT(at1300, 10 * at1000);
    } else {
      EXPECT_GT(at1000, 100 * std::max(at700, at1300));
    }
  }
}

// Hard sync: voice 1 restarts whenever voice 3 wraps, so the sound repeats at voice 3's rate
// whatever voice 1's own frequency.
TEST(HardSyncTest, ToneRepeatsAtTheSyncSourceRate) {
  for (bool sync : {false, true}) {
    SidRig rig;
    rig.SetFrequency(2, FrequencyValue(200));
    PlayVoice1(rig, FrequencyValue(730), 0x20 | (sync ? 0x02 : 0));
    auto mag = Spectrum(rig.Render(Size));
    const double own = LevelAt(mag, Size, 730), base = LevelAt(mag, Size, 200);
    double harmonics = 0, strongest = 0;
    for (int k = 1; k <= 20; ++k) harmonics = std::max(harmonics, LevelAt(mag, Size, 200.0 * k));
    for (size_t i = 1; i < size_t(4000 / BinHz(Size)); ++i) strongest = std::max(strongest, mag[i]);
    if (sync) {
      EXPECT_GT(base, 10 * own);
      EXPECT_DOUBLE_EQ(harmonics, strongest);  // the strongest line is a multiple of 200 Hz
    } else {
      EXPECT_GT(own, 100 * base);
    }
  }
}

// Writing the master volume alone makes sound: the 6581's mixer offset follows the volume, the
// way samples are played through $D418; on the 8580 the same writes are much quieter.
TEST(VolumeSampleTest, VolumeWritesPlayASquareWave) {
  double level[2];
  for (SidModel model : {SidModel::Mos6581, SidModel::Mos8580}) {
    SidRig rig(model);
    rig.Sid.SetOutputRate(Rate, rig.Now);
    std::vector<double> out;
    std::vector<int16_t> chunk(4096);
    const uint64_t half = uint64_t(Clock / 2000 / 2);  // 2 kHz
    for (int i = 0; out.size() < Size + 4800; ++i) {
      rig.Poke(0x18, (i & 1) ? 0x0F : 0x00);
      rig.Run(half);
      rig.Sid.CatchUp(rig.Now);
      size_t n = rig.Sid.TakeSamples(chunk.data(), chunk.size());
      for (size_t k = 0; k < n; ++k) out.push_back(chunk[k] / 32768.0);
    }
    auto mag = Spectrum({out.begin() + 4800, out.begin() + 4800 + Size});
    EXPECT_NEAR(PeakHz(mag, Size, 100, 20000), Clock / double(2 * half), 0.5);
    level[model == SidModel::Mos8580] = LevelAt(mag, Size, Clock / double(2 * half));
  }
  EXPECT_GT(level[0], 0.1);
  EXPECT_GT(level[0], 5 * level[1]);
}

TEST(SilenceTest, NoSoundWithoutOutputRate) {
  SidRig rig;
  PlayVoice1(rig, 7493, 0x20);
  rig.Run(100000);
  rig.Sid.CatchUp(rig.Now);
  EXPECT_EQ(rig.Sid.SamplesReady(), 0u);
}

}  // namespace
}  // namespace sidtest
