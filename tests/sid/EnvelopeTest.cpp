// Envelope times against the rate table: attack takes 255 steps of the rate's period; decay and
// release take the same periods stretched by the exponential divider (756 step periods from
// full to zero, about three times the attack).
#include <gtest/gtest.h>

#include "tests/sid/SidRig.h"

namespace sidtest {
namespace {

// Cycles per step and the times the data sheet gives for attack (decay/release: three times).
struct Rate {
  int Index;
  uint32_t Period;
  double AttackMs;
};

constexpr Rate Rates[] = {{0, 9, 2},        {1, 32, 8},        {2, 63, 16},       {3, 95, 24},
                          {4, 149, 38},     {5, 220, 56},      {6, 267, 68},      {7, 313, 80},
                          {8, 392, 100},    {9, 977, 250},     {10, 1954, 500},   {11, 3126, 800},
                          {12, 3907, 1000}, {13, 11720, 3000}, {14, 19532, 5000}, {15, 31251, 8000}};

// Cycles until voice 3's envelope (read at $D41C) reaches `level`, looking every `step` cycles.
uint64_t CyclesUntil(SidRig& rig, uint8_t level, uint64_t step, uint64_t limit) {
  const uint64_t start = rig.Now;
  while (rig.Peek(0x1C) != level && rig.Now - start < limit) rig.Run(step);
  return rig.Now - start;
}

class EnvelopeTimeTest : public testing::TestWithParam<Rate> {};

TEST_P(EnvelopeTimeTest, AttackDecayAndReleaseFollowTheRateTable) {
  const Rate r = GetParam();
  const uint64_t step = std::max<uint64_t>(1, r.Period / 8);
  SidRig rig;
  rig.Poke(2 * 7 + 5, (r.Index << 4) | r.Index);
  rig.Poke(2 * 7 + 6, 0x00 | r.Index);  // sustain 0
  rig.Poke(2 * 7 + 4, 0x01);

  const uint64_t attack = CyclesUntil(rig, 0xFF, step, 20 * Clock);
  EXPECT_NEAR(double(attack), 255.0 * r.Period, r.Period + step);
  EXPECT_NEAR(attack / Clock * 1000, r.AttackMs, r.AttackMs * 0.2);

  const uint64_t decay = CyclesUntil(rig, 0x00, step, 60 * Clock);
  EXPECT_NEAR(double(decay), 756.0 * r.Period, 31.0 * r.Period + step);
  EXPECT_NEAR(decay / Clock * 1000, 3 * r.AttackMs, 3 * r.AttackMs * 0.2);

  // Release from a sustained level: up again, then let go.
  rig.Poke(2 * 7 + 4, 0x00);
  rig.Poke(2 * 7 + 6, 0xF0 | r.Index);
  rig.Poke(2 * 7 + 4, 0x01);
  CyclesUntil(rig, 0xFF, step, 20 * Clock);
  rig.Run(10 * r.Period);
  EXPECT_EQ(rig.Peek(0x1C), 0xFF);  // sustain 15 holds the top
  rig.Poke(2 * 7 + 4, 0x00);
  const uint64_t release = CyclesUntil(rig, 0x00, step, 60 * Clock);
  EXPECT_NEAR(double(release), 756.0 * r.Period, 31.0 * r.Period + step);
}

INSTANTIATE_TEST_SUITE_P(AllRates, EnvelopeTimeTest, testing::ValuesIn(Rates));

TEST(EnvelopeTest, DecayStopsAtTheSustainLevel) {
  SidRig rig;
  rig.Poke(2 * 7 + 5, 0x00);
  rig.Poke(2 * 7 + 6, 0x80);
  rig.Poke(2 * 7 + 4, 0x01);
  rig.Run(100000);
  EXPECT_EQ(rig.Peek(0x1C), 0x88);
}

// The rate counter only resets when it meets the period. Lowering the rate while the count is
// already past the new period makes it run round the whole 15-bit range first.
TEST(EnvelopeTest, LoweringTheRateWaitsForTheCounterToWrap) {
  SidRig rig;
  rig.Poke(2 * 7 + 5, 0xF0);  // slowest attack: 31251 cycles a step
  rig.Poke(2 * 7 + 4, 0x01);
  rig.Run(20000);
  EXPECT_EQ(rig.Peek(0x1C), 0);
  rig.Poke(2 * 7 + 5, 0x00);  // fastest: 9 cycles a step
  rig.Run(12000);
  EXPECT_EQ(rig.Peek(0x1C), 0) << "stepped before the counter wrapped";
  rig.Run(32768 - 20000 - 12000 + 9 * 10 + 10);
  EXPECT_GE(rig.Peek(0x1C), 9);
}

TEST(EnvelopeTest, RestartingTheAttackDoesNotResetTheCount) {
  // Gate off and on again at the top: the level climbs on from where it was.
  SidRig rig;
  rig.Poke(2 * 7 + 5, 0x0F);
  rig.Poke(2 * 7 + 6, 0xFF);
  rig.Poke(2 * 7 + 4, 0x01);
  rig.Run(9 * 128 + 4);
  const uint8_t before = rig.Peek(0x1C);
  rig.Poke(2 * 7 + 4, 0x00);
  rig.Run(3);  // release at the slowest rate: no step yet (and the count stays below 9)
  rig.Poke(2 * 7 + 4, 0x01);
  EXPECT_EQ(rig.Peek(0x1C), before);
  rig.Run(9 * 20);
  EXPECT_GT(rig.Peek(0x1C), before);
}

}  // namespace
}  // namespace sidtest
