#pragma once
// The SID's filter: a two-integrator state-variable filter run once per system cycle, with
// low, band and high pass outputs summed as the mode bits select. The 11-bit cutoff value
// maps to a frequency through the chip's own curve: nearly linear on the 8580, S-shaped with
// a floor of about 200 Hz on the 6581.
#include <cstdint>

namespace emulator {

enum class SidModel : uint8_t { Mos6581, Mos8580 };

class SidFilter {
 public:
  static constexpr uint8_t LowPass = 0x10, BandPass = 0x20, HighPass = 0x40;

  void SetModel(SidModel model);
  void SetCutoff(uint16_t cutoff);       // 11 bits
  void SetResonance(uint8_t resonance);  // 4 bits
  void SetMode(uint8_t mode) { Mode = mode & (LowPass | BandPass | HighPass); }
  void Reset();
  // Settles values too small to hear to zero, so a silent filter never computes with
  // denormals (slow on x86); called once per batch of cycles.
  void FlushTiny();

  // The cutoff frequency in Hz for an 11-bit value on the given chip.
  static double CutoffHz(SidModel model, uint16_t cutoff);

  float Clock(float in) {
    Low += W * Band;
    const float high = in - Low - Damping * Band;
    Band += W * high;
    float out = 0;
    if (Mode & LowPass) out += Low;
    if (Mode & BandPass) out += Band;
    if (Mode & HighPass) out += high;
    return out;
  }

 private:
  void Update();

  SidModel Model = SidModel::Mos6581;
  uint16_t Cutoff = 0;
  uint8_t Resonance = 0;
  uint8_t Mode = 0;
  float W = 0;        // 2 pi fc / clock
  float Damping = 1;  // 1 / Q
  float Low = 0, Band = 0;
};

}  // namespace emulator
