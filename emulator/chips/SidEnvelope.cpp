/*
 * Sets one voice's phase and rate from register writes, counts cycles in batches and steps the
 * level. Each setter ends in UpdatePeriod, so a new rate applies at once to the running phase,
 * while the rate counter keeps its count.
 */
#include "emulator/chips/SidEnvelope.h"

namespace emulator {

void SidEnvelope::UpdatePeriod() {
  switch (State) {
    case Phase::Attack:
      Period = RatePeriods[Attack];
      break;
    case Phase::DecaySustain:
      Period = RatePeriods[Decay];
      break;
    case Phase::Release:
      Period = RatePeriods[ReleaseRate];
      break;
  }
}

void SidEnvelope::SetControl(uint8_t control) {
  const bool gate = control & 1;
  // Only a change of the gate bit switches phase; an attack climbs from the current level, not
  // from zero.
  if (gate && !Gate) {
    State = Phase::Attack;
    Frozen = false;
  } else if (!gate && Gate) {
    State = Phase::Release;
  }
  Gate = gate;
  UpdatePeriod();
}

void SidEnvelope::SetAttackDecay(uint8_t value) {
  Attack = value >> 4;
  Decay = value & 0x0F;
  UpdatePeriod();
}

void SidEnvelope::SetSustainRelease(uint8_t value) {
  Sustain = value >> 4;
  ReleaseRate = value & 0x0F;
  UpdatePeriod();
}

void SidEnvelope::Advance(uint64_t cycles) {
  for (;;) {
    // Period 9 with the counter at 0 gives 9; with it at 9 it gives 32768, a full round, because
    // Clock counts before it compares.
    const uint32_t untilMatch = ((Period - RateCounter - 1) & 0x7FFF) + 1u;
    if (cycles < untilMatch) {
      RateCounter = uint16_t((RateCounter + cycles) & 0x7FFF);
      return;
    }
    cycles -= untilMatch;
    RateCounter = 0;
    RateMatched();
  }
}

void SidEnvelope::Step() {
  switch (State) {
    case Phase::Attack:
      if (Value != 0xFF) ++Value;
      if (Value == 0xFF) {
        State = Phase::DecaySustain;
        UpdatePeriod();
      }
      break;
    case Phase::DecaySustain:
      // Sustain 0xA holds at 0xAA; the test is for equality, so a level already below it falls on
      // to zero.
      if (Value != Sustain * 0x11) --Value;  // holds once it meets the sustain level
      break;
    case Phase::Release:
      --Value;
      break;
  }
  // The exponential divider changes at fixed levels on the way down (and is 1 at the top).
  switch (Value) {
    case 0xFF:
      ExpPeriod = 1;
      break;
    // An attack passes these marks too: released at 0x70 on a climb from zero, the level starts
    // down with divider 2.
    case 0x5D:
      ExpPeriod = 2;
      break;
    case 0x36:
      ExpPeriod = 4;
      break;
    case 0x1A:
      ExpPeriod = 8;
      break;
    case 0x0E:
      ExpPeriod = 16;
      break;
    case 0x06:
      ExpPeriod = 30;
      break;
    case 0x00:
      ExpPeriod = 1;
      Frozen = true;  // the count stops at zero
      break;
    default:
      break;
  }
}

}  // namespace emulator
