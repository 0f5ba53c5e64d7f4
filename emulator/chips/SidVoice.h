#pragma once
// One voice's oscillator: the 24-bit phase accumulator, the 23-bit noise shift register and
// the 12-bit waveform output. Voices are clocked once per system cycle, so the hot parts
// stay inline.
#include <cstdint>

namespace emulator {

struct SidVoice {
  static constexpr uint8_t Gate = 0x01, Sync = 0x02, Ring = 0x04, Test = 0x08;
  static constexpr uint8_t Triangle = 0x10, Sawtooth = 0x20, Pulse = 0x40, Noise = 0x80;
  static constexpr uint32_t NoiseSeed = 0x7FFFFF;

  uint32_t Accumulator = 0;  // 24 bits
  uint32_t ShiftRegister = NoiseSeed;
  uint16_t Frequency = 0;
  uint16_t PulseWidth = 0;  // 12 bits
  uint8_t Control = 0;
  bool MsbRose = false;  // the accumulator's top bit went 0 -> 1 in the last cycle

  void Reset() { *this = SidVoice(); }

  void SetControl(uint8_t value) {
    if (value & Test) {
      // The test bit holds the accumulator at zero and clears the noise generator.
      Accumulator = 0;
      ShiftRegister = NoiseSeed;
    }
    Control = value;
  }

  // One cycle of the accumulator; the noise register shifts whenever bit 19 rises.
  void Clock() {
    if (Control & Test) {
      MsbRose = false;
      return;
    }
    const uint32_t previous = Accumulator;
    Accumulator = (Accumulator + Frequency) & 0xFFFFFF;
    const uint32_t rose = ~previous & Accumulator;
    MsbRose = (rose & 0x800000) != 0;
    if (rose & 0x080000) ClockNoise();
  }

  // Many cycles at once, for a voice that no other voice resets (no sync in play).
  void Advance(uint64_t cycles);

  // Eight taps of the shift register form the top eight bits of the noise waveform.
  uint32_t NoiseOutput() const {
    const uint32_t n = ShiftRegister;
    return ((n >> 9) & 0x800) | ((n >> 8) & 0x400) | ((n >> 5) & 0x200) | ((n >> 3) & 0x100) |
           ((n >> 2) & 0x080) | ((n << 1) & 0x040) | ((n << 3) & 0x020) | ((n << 4) & 0x010);
  }

  // The 12-bit waveform output; `ringSource` is the voice before this one (voice 3 for voice 1).
  // Selected waveforms combine by pulling each other's bits low.
  uint32_t Output(const SidVoice& ringSource) const {
    const uint32_t selected = Control & 0xF0;
    if (selected == 0) return 0;
    uint32_t out = 0xFFF;
    if (selected & Triangle) {
      uint32_t msb = Accumulator;
      if (Control & Ring) msb ^= ringSource.Accumulator;
      out &= (((msb & 0x800000) ? ~Accumulator : Accumulator) >> 11) & 0xFFF;
    }
    if (selected & Sawtooth) out &= Accumulator >> 12;
    if (selected & Pulse) out &= ((Control & Test) || (Accumulator >> 12) >= PulseWidth) ? 0xFFF : 0;
    if (selected & Noise) out &= NoiseOutput();
    return out;
  }

 private:
  void ClockNoise();
};

}  // namespace emulator
