// The chip runs in batches: cycle by cycle with sound, in jumps without. Both must read back the
// same: the same writes at the same cycles give the same $D41B and $D41C at every read.
#include <gtest/gtest.h>

#include <random>

#include "tests/sid/SidRig.h"

namespace sidtest {
namespace {

TEST(CatchUpTest, SilentJumpsMatchCycleByCycleRunning) {
  SidRig sound, silent;
  sound.Sid.SetOutputRate(Rate, 0);
  std::mt19937 random(28);
  const uint8_t controls[] = {0x11, 0x21, 0x41, 0x81, 0xA1, 0x61, 0x10, 0x20, 0x80, 0x09, 0x15, 0x13};
  for (int round = 0; round < 3000; ++round) {
    const int reg = int(random() % 25);
    int value = int(random() % 256);
    if (reg % 7 == 4 && reg < 21) value = controls[random() % sizeof controls];
    sound.Poke(reg, value);
    silent.Poke(reg, value);
    const uint64_t gap = random() % 3 == 0 ? random() % 40000 : random() % 300;
    sound.Run(gap);
    silent.Run(gap);
    ASSERT_EQ(sound.Peek(0x1B), silent.Peek(0x1B)) << "round " << round;
    ASSERT_EQ(sound.Peek(0x1C), silent.Peek(0x1C)) << "round " << round;
    for (int v = 0; v < 3; ++v) ASSERT_EQ(sound.Sid.EnvelopeLevel(v), silent.Sid.EnvelopeLevel(v)) << round;
  }
}

}  // namespace
}  // namespace sidtest
