/*
 * Brings the chip up to date on demand: a register write, or a read that depends on time, first
 * calls CatchUp, which runs the cycles since LastCycle with the old register values. With an
 * output rate set, RunWithSound mixes the voices through filter and resampler, and Store fills the
 * ring that TakeSamples empties; otherwise RunVoices moves just the voices and envelopes. Written
 * and Taken are running totals, reduced to a ring index only on access, so their difference is the
 * fill.
 */
#include "emulator/chips/Sid6581.h"

#include <algorithm>
#include <cmath>

namespace emulator {

namespace {

enum Register : int {
  FilterCutoffLow = 0x15,
  FilterCutoffHigh = 0x16,
  ResonanceRouting = 0x17,
  ModeVolume = 0x18,
  PaddleX = 0x19,
  PaddleY = 0x1A,
  Oscillator3 = 0x1B,
  Envelope3 = 0x1C,
};

// One voice at full envelope swings +-1 about its waveform's middle.
constexpr float VoiceScale = 1.0f / (2048.0f * 255.0f);
// Three voices, a ringing filter and the offset must fit into 16 bits.
constexpr float OutputGain = 0.22f;

}  // namespace

void Sid6581::SetModel(SidModel model) {
  FModel = model;
  Filter.SetModel(model);
  // The 6581's mixer sits far from zero, so volume writes alone make a loud signal; the
  // 8580's much less.
  MixerOffset = model == SidModel::Mos6581 ? 1.0f : 0.1f;
}

void Sid6581::SetOutputRate(int32_t sampleRate, uint64_t now) {
  // Cycles up to `now` must still run at the old rate, before Configure clears the resampler's
  // history and the unread samples are discarded.
  CatchUp(now);
  Rate = sampleRate > 0 ? sampleRate : 0;
  if (Rate > 0) Resampler.Configure(ClockRate, Rate);
  Written = Taken = 0;
}

void Sid6581::Reset() {
  for (SidVoice& v : Voices) v.Reset();
  for (SidEnvelope& e : Envelopes) e.Reset();
  Filter.Reset();
  for (uint8_t& r : Registers) r = 0;
  Routing = 0;
  Volume = 0;
  Voice3Off = false;
  // Sets the chosen model again, which also gives MixerOffset its value when the constructor calls
  // Reset.
  SetModel(FModel);
}

void Sid6581::CatchUp(uint64_t now) {
  // Without this test an earlier `now` would wrap the unsigned difference to a huge cycle count.
  if (now <= LastCycle) return;
  const uint64_t cycles = now - LastCycle;
  LastCycle = now;
  if (Rate > 0 && Resampler.Configured())
    RunWithSound(cycles);
  else
    RunVoices(cycles);
}

void Sid6581::RunVoices(uint64_t cycles) {
  // Without sync no voice depends on another's timing, so each jumps ahead on its own.
  const bool synced = (Voices[0].Control | Voices[1].Control | Voices[2].Control) & SidVoice::Sync;
  if (synced) {
    for (uint64_t i = 0; i < cycles; ++i) ClockVoices();
    return;
  }
  for (SidVoice& v : Voices) v.Advance(cycles);
  for (SidEnvelope& e : Envelopes) e.Advance(cycles);
}

void Sid6581::RunWithSound(uint64_t cycles) {
  const float volume = float(Volume) / 15.0f;
  auto sink = [this](float s) { Store(s); };
  for (uint64_t i = 0; i < cycles; ++i) {
    ClockVoices();
    float direct = MixerOffset, filtered = 0;
    for (int v = 0; v < 3; ++v) {
      // Each voice is paired with the one before it (0 with 2, 1 with 0, 2 with 1); taking off
      // 0x800 centres the 12-bit waveform on zero.
      const float wave = float(int32_t(Voices[v].Output(Voices[(v + 2) % 3])) - 0x800);
      const float out = wave * float(Envelopes[v].Level());
      // Voice3Off drops the third voice from the direct path only; routed to the filter, it still
      // goes in.
      if (Routing & (1 << v))
        filtered += out;
      else if (v != 2 || !Voice3Off)
        direct += out * VoiceScale;
    }
    const float sample = (direct + Filter.Clock(filtered * VoiceScale)) * volume;
    Resampler.Push(sample, sink);
  }
  Filter.FlushTiny();
}

void Sid6581::Store(float sample) {
  // The coupling capacitor after the chip takes the DC away (a high pass near 16 Hz).
  const float rate = float(Rate);
  // DcBlock follows the signal's slow average, at 48000 Hz by about 0.2 % of the gap per sample;
  // subtracting it leaves the sound.
  DcBlock += (sample - DcBlock) * (2.0f * 3.14159265f * 16.0f / rate);
  float out = (sample - DcBlock) * OutputGain * 32767.0f;
  out = std::clamp(out, -32768.0f, 32767.0f);
  if (Written - Taken >= RingSamples) return;  // nobody drains: the newest samples are dropped
  Ring[Written % RingSamples] = int16_t(std::lrint(out));
  ++Written;
}

size_t Sid6581::TakeSamples(int16_t* out, size_t max) {
  size_t n = 0;
  while (n < max && Taken < Written) out[n++] = Ring[Taken++ % RingSamples];
  return n;
}

uint8_t Sid6581::Read(uint16_t address, uint64_t now) {
  switch (address & 0x1F) {
    case PaddleX:
      return PotX;
    case PaddleY:
      return PotY;
    case Oscillator3:
      CatchUp(now);
      return uint8_t(Voices[2].Output(Voices[1]) >> 4);
    case Envelope3:
      CatchUp(now);
      return Envelopes[2].Level();
    default:
      return 0;  // write-only registers
  }
}

void Sid6581::Write(uint16_t address, uint8_t value, uint64_t now) {
  CatchUp(now);
  const int reg = address & 0x1F;
  Registers[reg] = value;
  // Registers 0 to 20 are three voices of seven each: 0x0B is 11, so voice index 1, offset 4, its
  // control register.
  if (reg < 21) {
    SidVoice& voice = Voices[reg / 7];
    SidEnvelope& envelope = Envelopes[reg / 7];
    const uint8_t* base = &Registers[reg / 7 * 7];
    switch (reg % 7) {
      case 0:
      case 1:
        voice.Frequency = uint16_t(base[0] | (base[1] << 8));
        break;
      case 2:
      case 3:
        voice.PulseWidth = uint16_t(base[2] | ((base[3] & 0x0F) << 8));
        break;
      case 4:
        voice.SetControl(value);
        envelope.SetControl(value);
        break;
      case 5:
        envelope.SetAttackDecay(value);
        break;
      case 6:
        envelope.SetSustainRelease(value);
        break;
    }
    return;
  }
  switch (reg) {
    case FilterCutoffLow:
    case FilterCutoffHigh:
      // A write to either half rebuilds all 11 bits from the stored bytes: low 0x05 and high 0x80
      // give 0x405.
      Filter.SetCutoff(uint16_t((Registers[FilterCutoffLow] & 7) | (Registers[FilterCutoffHigh] << 3)));
      break;
    case ResonanceRouting:
      Filter.SetResonance(value >> 4);
      Routing = value & 0x07;
      break;
    case ModeVolume:
      Volume = value & 0x0F;
      Voice3Off = (value & 0x80) != 0;
      Filter.SetMode(value);
      break;
    default:
      break;
  }
}

}  // namespace emulator
