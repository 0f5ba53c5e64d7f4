#include "emulator/chips/SidVoice.h"

namespace emulator {

void SidVoice::Advance(uint64_t cycles) {
  if (Control & Test) {
    MsbRose = false;
    return;
  }
  if ((Control & Noise) && (Control & (Triangle | Sawtooth | Pulse))) {
    // The shifts take in the other waveform as it stands at each one: cycle by cycle.
    for (uint64_t i = 0; i < cycles; ++i) Clock();
    return;
  }
  // Bit 19 rises once for every value 2^19 (mod 2^20) the accumulator passes.
  const uint64_t start = Accumulator, end = start + uint64_t(Frequency) * cycles;
  auto rises = [](uint64_t v) { return (v + (1u << 19)) >> 20; };
  for (uint64_t steps = rises(end) - rises(start); steps > 0; --steps) ClockNoise();
  Accumulator = uint32_t(end & 0xFFFFFF);
  MsbRose = false;
}

void SidVoice::ClockNoise() {
  // Noise combined with another waveform: the other waveform pulls the output taps low, and
  // the register takes those bits back in as it shifts, so it runs down towards zero.
  if ((Control & Noise) && (Control & (Triangle | Sawtooth | Pulse))) {
    SidVoice plain = *this;
    plain.Control &= static_cast<uint8_t>(~(Noise | Ring));
    const uint32_t other = plain.Output(plain);
    constexpr int Taps[8] = {0, 2, 5, 9, 11, 14, 18, 20};
    for (int bit = 0; bit < 8; ++bit)
      if (!(other & (0x010u << bit))) ShiftRegister &= ~(1u << Taps[bit]);
  }
  const uint32_t feedback = ((ShiftRegister >> 22) ^ (ShiftRegister >> 17)) & 1;
  ShiftRegister = ((ShiftRegister << 1) | feedback) & 0x7FFFFF;
}

}  // namespace emulator
