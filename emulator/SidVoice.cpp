#include "emulator/SidVoice.h"

namespace emulator {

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
