#pragma once
// The SID sound chip (MOS 6581, or the 8580 when chosen): three voices, their envelopes, the
// filter and the master volume, and the read-only registers (paddles, oscillator 3,
// envelope 3). The board hands every access its cycle count; the chip runs lazily up to that
// cycle, and the board brings it up to date at the end of each frame. With sound on, each
// cycle's output goes through the resampler into a ring of 16-bit samples that the host
// drains (TakeSamples); with sound off only the voices and envelopes run, for the reads.
#include <cstddef>
#include <cstdint>

#include "emulator/chips/SidEnvelope.h"
#include "emulator/chips/SidFilter.h"
#include "emulator/chips/SidResampler.h"
#include "emulator/chips/SidVoice.h"

namespace emulator {

class Sid6581 {
 public:
  static constexpr uint32_t ClockRate = 985248;
  static constexpr size_t RingSamples = 16384;  // about a third of a second at 48 kHz

  Sid6581() { Reset(); }
  void SetModel(SidModel model);
  SidModel Model() const { return FModel; }
  // Sound at this many samples a second, from the cycle `now` on; 0 turns it off.
  void SetOutputRate(int32_t sampleRate, uint64_t now);
  int32_t OutputRate() const { return Rate; }

  // Registers, voices, envelopes and filter start again; the clock keeps counting.
  void Reset();
  uint8_t Read(uint16_t address, uint64_t now);
  void Write(uint16_t address, uint8_t value, uint64_t now);
  // Runs the chip up to cycle `now`.
  void CatchUp(uint64_t now);

  // Moves up to `max` finished samples (mono) to `out`; returns how many.
  size_t TakeSamples(int16_t* out, size_t max);
  size_t SamplesReady() const { return Written - Taken; }

  // The paddle positions the pots read ($D419, $D41A); 255 with no paddle attached.
  void SetPaddles(uint8_t x, uint8_t y) {
    PotX = x;
    PotY = y;
  }

  // For tests: the envelope level of a voice (0..2).
  uint8_t EnvelopeLevel(int voice) const { return Envelopes[voice].Level(); }

 private:
  void RunVoices(uint64_t cycles);
  void RunWithSound(uint64_t cycles);
  void ClockVoices() {
    for (SidVoice& v : Voices) v.Clock();
    // Hard sync: a voice restarts when the voice before it wraps its top bit.
    for (int i = 0; i < 3; ++i)
      if ((Voices[i].Control & SidVoice::Sync) && Voices[(i + 2) % 3].MsbRose) Voices[i].Accumulator = 0;
    for (SidEnvelope& e : Envelopes) e.Clock();
  }
  void Store(float sample);

  SidModel FModel = SidModel::Mos6581;
  SidVoice Voices[3];
  SidEnvelope Envelopes[3];
  SidFilter Filter;
  SidResampler Resampler;
  uint8_t Registers[32] = {};
  uint8_t PotX = 0xFF, PotY = 0xFF;
  uint8_t Routing = 0;     // $D417 low bits: voices through the filter
  uint8_t Volume = 0;      // $D418 low nibble
  bool Voice3Off = false;  // $D418 bit 7
  float MixerOffset = 0;   // the DC level the volume scales: what makes $D418 samples audible
  float DcBlock = 0;       // the output's coupling capacitor
  uint64_t LastCycle = 0;
  int32_t Rate = 0;
  int16_t Ring[RingSamples] = {};
  uint64_t Written = 0, Taken = 0;
};

}  // namespace emulator
