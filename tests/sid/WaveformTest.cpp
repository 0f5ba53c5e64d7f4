// Voice 3 seen through $D41B (its waveform's top eight bits) and $D41C (its envelope).
#include <gtest/gtest.h>

#include "tests/sid/SidRig.h"

namespace sidtest {
namespace {

constexpr int Control3 = 2 * 7 + 4;

TEST(Oscillator3Test, SawtoothReadsTheTopOfTheAccumulator) {
  for (uint64_t n : {1u, 100u, 1000u, 5000u, 20000u}) {
    SidRig fresh;
    fresh.SetFrequency(2, 0x1234);
    fresh.Poke(Control3, 0x20);
    fresh.Run(n);
    EXPECT_EQ(fresh.Peek(0x1B), ((n * 0x1234) >> 16) & 0xFF) << n << " cycles";
  }
}

TEST(Oscillator3Test, TriangleRisesThenFalls) {
  SidRig rig;
  rig.SetFrequency(2, 0x8000);  // 512 cycles a period
  rig.Poke(Control3, 0x10);
  rig.Run(128);
  EXPECT_EQ(rig.Peek(0x1B), 0x80);  // a quarter period: half way up
  rig.Run(128);
  EXPECT_EQ(rig.Peek(0x1B), 0xFF);  // the top
  rig.Run(128);
  EXPECT_EQ(rig.Peek(0x1B), 0x7F);  // half way down
}

TEST(Oscillator3Test, TestBitHoldsTheOscillatorAndVoice3OffKeepsItRunning) {
  SidRig rig;
  rig.SetFrequency(2, 0x1000);
  rig.Poke(Control3, 0x28);  // sawtooth with the test bit
  rig.Run(5000);
  EXPECT_EQ(rig.Peek(0x1B), 0);
  rig.Poke(0x18, 0x80);  // voice 3 off the mix: its registers still read
  rig.Poke(Control3, 0x20);
  rig.Run(1024);
  EXPECT_EQ(rig.Peek(0x1B), 0x40);
}

TEST(Envelope3Test, ReadsTheEnvelopeAsItClimbs) {
  SidRig rig;
  rig.Poke(2 * 7 + 5, 0x20);  // attack rate 2: 63 cycles a step
  rig.Poke(2 * 7 + 6, 0xF0);
  rig.Poke(Control3, 0x01);
  rig.Run(63 * 100 + 10);
  EXPECT_EQ(rig.Peek(0x1C), 100);
}

TEST(PaddleTest, NoPaddleReadsTheTopAndAttachedOnesTheirPosition) {
  SidRig rig;
  EXPECT_EQ(rig.Peek(0x19), 0xFF);
  EXPECT_EQ(rig.Peek(0x1A), 0xFF);
  rig.Sid.SetPaddles(12, 200);
  EXPECT_EQ(rig.Peek(0x19), 12);
  EXPECT_EQ(rig.Peek(0x1A), 200);
}

// Pulse: high while the accumulator's top 12 bits are at or above the width.
struct PulseCase {
  uint16_t Width;
  double HighFraction;
};

class PulseWidthTest : public testing::TestWithParam<PulseCase> {};

TEST_P(PulseWidthTest, HighForTheRightShareOfThePeriod) {
  SidRig rig;
  rig.SetFrequency(2, 0x100);  // 65536 cycles a period
  rig.Poke(2 * 7 + 2, GetParam().Width & 0xFF);
  rig.Poke(2 * 7 + 3, GetParam().Width >> 8);
  rig.Poke(Control3, 0x40);
  int high = 0;
  for (int i = 0; i < 4096; ++i) {
    rig.Run(16);
    const uint8_t v = rig.Peek(0x1B);
    ASSERT_TRUE(v == 0 || v == 0xFF);
    high += v == 0xFF;
  }
  EXPECT_NEAR(high / 4096.0, GetParam().HighFraction, 1.5 / 4096);
}

INSTANTIATE_TEST_SUITE_P(Widths, PulseWidthTest,
                         testing::Values(PulseCase{0x000, 1.0}, PulseCase{0x400, 0.75}, PulseCase{0x800, 0.5},
                                         PulseCase{0xC00, 0.25}, PulseCase{0xFFF, 1.0 / 4096}));

// Noise: a 23-bit shift register (taps at bits 22 and 17, starting all ones) that shifts when
// bit 19 of the accumulator rises; $D41B shows its bits 20, 18, 14, 11, 9, 5, 2 and 0.
uint8_t NoiseByte(uint32_t r) {
  const int taps[8] = {20, 18, 14, 11, 9, 5, 2, 0};
  uint8_t out = 0;
  for (int b = 0; b < 8; ++b) out = uint8_t((out << 1) | ((r >> taps[b]) & 1));
  return out;
}

TEST(NoiseTest, FollowsTheShiftRegisterSequence) {
  SidRig rig;
  rig.SetFrequency(2, 0x8000);  // bit 19 rises every 32 cycles
  rig.Poke(Control3, 0x88);     // test bit: the register starts again
  rig.Poke(Control3, 0x80);
  uint32_t reg = 0x7FFFFF;
  EXPECT_EQ(rig.Peek(0x1B), NoiseByte(reg));
  rig.Run(16);  // bit 19 first rises after 16 cycles, then every 32
  for (int i = 0; i < 5000; ++i) {
    reg = ((reg << 1) | (((reg >> 22) ^ (reg >> 17)) & 1)) & 0x7FFFFF;
    rig.Run(1);
    ASSERT_EQ(rig.Peek(0x1B), NoiseByte(reg)) << "shift " << i;
    rig.Run(31);
  }
}

TEST(NoiseTest, CombinedWithAnotherWaveformItRunsDownUntilTheTestBit) {
  SidRig rig;
  rig.SetFrequency(2, 0x8000);
  rig.Poke(Control3, 0xA0);  // noise and sawtooth
  rig.Run(32 * 2000);
  rig.Poke(Control3, 0x80);  // noise alone: the register has been emptied
  for (int i = 0; i < 100; ++i) {
    rig.Run(32);
    ASSERT_EQ(rig.Peek(0x1B), 0);
  }
  rig.Poke(Control3, 0x88);
  rig.Poke(Control3, 0x80);
  rig.Run(32 * 30);
  EXPECT_NE(rig.Peek(0x1B), 0);
}

TEST(CombinedWaveformTest, SawtoothAndPulseGiveTheirCommonBits) {
  SidRig rig;
  rig.SetFrequency(2, 0x100);
  rig.Poke(2 * 7 + 2, 0x00);
  rig.Poke(2 * 7 + 3, 0x08);
  rig.Poke(Control3, 0x60);
  rig.Run(0x40 * 256);  // sawtooth at $40: pulse still low
  EXPECT_EQ(rig.Peek(0x1B), 0);
  rig.Run(0x50 * 256);  // sawtooth at $90: pulse high
  EXPECT_EQ(rig.Peek(0x1B), 0x90);
}

}  // namespace
}  // namespace sidtest
