/*
 * Keeps the written SID registers and works out voice 3's oscillator only when it matters. Reading
 * the oscillator, or writing one of voice 3's frequency, pulse width or control registers, first
 * brings phase and noise up to the given cycle. The output is then formed from that state.
 */
#include "emulator/SidRegisters.h"

namespace emulator {

namespace {
constexpr int Voice3FreqLo = 0x0E, Voice3FreqHi = 0x0F, Voice3PwLo = 0x10, Voice3PwHi = 0x11,
              Voice3Control = 0x12;
constexpr int PotX = 0x19, PotY = 0x1A, Osc3 = 0x1B, Env3 = 0x1C;
constexpr uint8_t TestBit = 0x08;
// More noise steps than this in one go would only cycle the register further.
constexpr uint64_t MaxNoiseSteps = 1u << 16;
}  // namespace

void SidRegisters::Reset() {
  for (auto& r : Registers) r = 0;
  Accumulator = 0;
  Noise = 0x7FFFF8;
}

void SidRegisters::AdvanceVoice3(uint64_t now) {
  uint64_t elapsed = now - LastCycle;
  LastCycle = now;
  // While the test bit is set the oscillator is held at its start, and the elapsed time is
  // dropped.
  if (Registers[Voice3Control] & TestBit) {
    Accumulator = 0;
    Noise = 0x7FFFF8;
    return;
  }
  uint64_t freq = Registers[Voice3FreqLo] | (Registers[Voice3FreqHi] << 8);
  if (freq == 0 || elapsed == 0) return;
  // The noise register shifts whenever bit 19 of the accumulator rises.
  uint64_t start = Accumulator;
  // Not cut to 24 bits yet, so that rises across a wrap are counted too.
  uint64_t end = start + freq * elapsed;
  // Counts the rises up to a phase: 0x7FFFF gives 0, 0x80000 gives 1, 0x180000 gives 2.
  auto rises = [](uint64_t v) { return (v + (1u << 19)) >> 20; };
  uint64_t steps = rises(end) - rises(start);
  if (steps > MaxNoiseSteps) steps = MaxNoiseSteps;
  for (uint64_t i = 0; i < steps; ++i) {
    uint32_t bit = ((Noise >> 22) ^ (Noise >> 17)) & 1;
    Noise = ((Noise << 1) | bit) & 0x7FFFFF;
  }
  Accumulator = static_cast<uint32_t>(end & 0xFFFFFF);
}

uint8_t SidRegisters::Voice3Output() const {
  uint8_t waveform = Registers[Voice3Control] >> 4;
  if (waveform == 0) return 0;
  // Selected waveforms are ANDed together, so start with all bits set.
  uint8_t out = 0xFF;
  if (waveform & 1) {  // triangle
    // Inverting the upper half of the phase makes the ramp fall again.
    uint32_t folded = (Accumulator & 0x800000) ? ~Accumulator : Accumulator;
    out &= static_cast<uint8_t>(folded >> 15);
  }
  if (waveform & 2) out &= static_cast<uint8_t>(Accumulator >> 16);  // sawtooth
  if (waveform & 4) {                                                // pulse
    uint32_t width = Registers[Voice3PwLo] | ((Registers[Voice3PwHi] & 0x0F) << 8);
    out &= ((Accumulator >> 12) >= width) ? 0xFF : 0x00;
  }
  if (waveform & 8) {  // noise: eight taps of the shift register
    uint32_t n = Noise;
    uint8_t v = static_cast<uint8_t>(((n >> 15) & 0x80) | ((n >> 14) & 0x40) | ((n >> 11) & 0x20) |
                                     ((n >> 9) & 0x10) | ((n >> 8) & 0x08) | ((n >> 5) & 0x04) |
                                     ((n >> 3) & 0x02) | ((n >> 2) & 0x01));
    out &= v;
  }
  return out;
}

uint8_t SidRegisters::Read(uint16_t address, uint64_t now) {
  switch (address & 0x1F) {
    case PotX:
    case PotY:
      return 0xFF;  // no paddles: the pots never discharge
    case Osc3:
      AdvanceVoice3(now);
      return Voice3Output();
    case Env3:
      return 0;  // no envelope runs in a silent SID
    default:
      return 0;  // write-only registers
  }
}

void SidRegisters::Write(uint16_t address, uint8_t value, uint64_t now) {
  int reg = address & 0x1F;
  // Must precede the store: the time already passed ran with the old values.
  if (reg >= Voice3FreqLo && reg <= Voice3Control) AdvanceVoice3(now);
  Registers[reg] = value;
}

}  // namespace emulator
