#pragma once
// One voice's envelope generator. A 15-bit rate counter counts system cycles up to the period
// of the current rate and then steps the 8-bit level: up in attack; down in decay and release,
// where an exponential counter lets only every 1st, 2nd, 4th, 8th, 16th or 30th step through
// as the level falls. The rate counter only resets on a match, so lowering the period below
// the count makes it run round all 32768 values first: the audible delay of the real chip.
#include <cstdint>

namespace emulator {

class SidEnvelope {
 public:
  // Cycles per level step for the sixteen rates (attack 2 ms ... 8 s over 255 steps).
  static constexpr uint16_t RatePeriods[16] = {9,   32,  63,   95,   149,  220,   267,   313,
                                               392, 977, 1954, 3126, 3907, 11720, 19532, 31251};
  enum class Phase : uint8_t { Attack, DecaySustain, Release };

  void Reset() { *this = SidEnvelope(); }
  void SetControl(uint8_t control);
  void SetAttackDecay(uint8_t value);
  void SetSustainRelease(uint8_t value);

  uint8_t Level() const { return Value; }
  Phase Current() const { return State; }

  void Clock() {
    RateCounter = (RateCounter + 1) & 0x7FFF;
    if (RateCounter != Period) return;
    RateCounter = 0;
    RateMatched();
  }
  // Many cycles at once, from one match of the rate counter to the next.
  void Advance(uint64_t cycles);

 private:
  void RateMatched() {
    if (State != Phase::Attack && ++ExpCounter != ExpPeriod) return;
    ExpCounter = 0;
    if (Frozen) return;
    Step();
  }
  void Step();
  void UpdatePeriod();

  uint16_t RateCounter = 0;
  uint16_t Period = RatePeriods[0];
  uint8_t ExpCounter = 0;
  uint8_t ExpPeriod = 1;
  uint8_t Value = 0;
  bool Frozen = true;  // the level stays at zero until the next attack
  bool Gate = false;
  Phase State = Phase::Release;
  uint8_t Attack = 0, Decay = 0, Sustain = 0, ReleaseRate = 0;
};

}  // namespace emulator
