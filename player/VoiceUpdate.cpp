// Per-tick voice update: envelopes, fade-out, auto-vibrato, then what the mixer reads.
#include <cmath>
#include <cstdlib>

#include "player/VexoXMModule.h"

namespace {
constexpr double Pi = 3.14159265358979323846;

int32_t Clamp(int32_t value, int32_t low, int32_t high) {
  return value < low ? low : (value > high ? high : value);
}
}  // namespace

// The starting values are neutral: 64 leaves the volume product in UpdateVoice unchanged and 32
// makes the panning offset zero. The fade-out runs only with an enabled volume envelope whose key
// is released; Fadeout 400 takes 800 off per tick, stopping at 0.
void TVexoXMChannel::UpdateEnvelopes() {
  VolumeEnvelopeValue = 64;
  PanningEnvelopeValue = 32;
  if (VolumeEnvelope.Envelope != nullptr && VolumeEnvelope.Envelope->Enabled) {
    VolumeEnvelopeValue = VolumeEnvelope.Step();
    if (Instrument != nullptr && !VolumeEnvelope.KeyOn) {
      FadeoutVolume -= 2 * Instrument->Fadeout;
      if (FadeoutVolume < 0) FadeoutVolume = 0;
    }
  }
  if (PanningEnvelope.Envelope != nullptr && PanningEnvelope.Envelope->Enabled)
    PanningEnvelopeValue = PanningEnvelope.Step();
}

// Must run before the frequency is computed, because the result is added to PeriodDelta. The
// position is a phase of 256 steps per cycle.
void TVexoXMChannel::AutoVibratoStep() {
  if (Instrument == nullptr) return;
  const TVexoXMInstrument& instrument = *Instrument;
  const int32_t q = AutoVibratoPosition;
  int32_t s = 0;
  switch (instrument.VibratoType) {
    case 0:
      s = static_cast<int32_t>(std::sin(q * 2.0 * Pi / 256.0) * 64.0);
      break;
    case 1:
      s = q < 128 ? 64 : -64;
      break;
    case 2:
      // A falling ramp: 0 at q = 0, -63 at 127, then 64 at 128. Type 3 rises instead: 63 at 127,
      // 64 at 128, then -63 at 129.
      s = (128 - ((q + 128) % 256)) / 2;
      break;
    case 3:
      s = (128 - ((384 - q) % 256)) / 2;
      break;
    default:
      break;
  }
  s *= instrument.VibratoDepth;
  // The sweep fades the vibrato in: with VibratoSweep 10 and a counter of 5, half the depth
  // applies. The counter stops growing after key off.
  if (instrument.VibratoSweep != 0) {
    s = s * AutoVibratoSweep / instrument.VibratoSweep;
    if (!KeyOff) AutoVibratoSweep += 1;
    if (AutoVibratoSweep > instrument.VibratoSweep) AutoVibratoSweep = instrument.VibratoSweep;
  }
  PeriodDelta += s / 64;
  AutoVibratoPosition = (AutoVibratoPosition + instrument.VibratoRate) % 256;
}

void TVexoXMChannel::UpdateVoice() {
  if (Instrument == nullptr) {
    Active = 0;
    return;
  }
  UpdateEnvelopes();
  AutoVibratoStep();
  if (!Active) return;

  TVexoXMModule& module = *Module;
  Volume = Clamp(Volume, 0, 64);
  module.GlobalVolume = Clamp(module.GlobalVolume, 0, 64);
  module.MasterVolume = Clamp(module.MasterVolume, 0, 256);
  Panning = Clamp(Panning, 0, 255);
  VolumeEnvelopeValue = Clamp(VolumeEnvelopeValue, 0, 64);
  Period = Clamp(Period, 27, 54784);
  const int32_t v = Clamp(Volume + VolumeDelta, 0, 64);

  // A fade-out volume of 65536 maps to 4096, the full scale; half volume and half master volume
  // then give 2048 and 1024.
  int32_t f = FadeoutVolume * 4096 / 65536;
  f = f * VolumeEnvelopeValue / 64;
  f = f * module.GlobalVolume / 64;
  f = f * v / 64;
  f = f * module.MasterVolume / 256;
  FinalVolume = f;

  // The envelope has less reach near the edges: Panning 64 with envelope 48 gives 64 + 64 * 16 /
  // 32 = 96.
  const int32_t p = Panning + ((128 - std::abs(Panning - 128)) * (PanningEnvelopeValue - 32)) / 32;
  FinalPanning = p;

  if (module.OutputChannels() == 1) {
    VolumeLeft = f;
    RampTargetLeft = f * 4096;
    RampStepLeft = RampTargetLeft - RampVolumeLeft;
  } else {
    if (Surround) {
      VolumeLeft = f;
      VolumeRight = -f;
    } else {
      VolumeLeft = (255 - p) * f / 255;
      VolumeRight = p * f / 256;
    }
    RampTargetLeft = VolumeLeft * 4096;
    RampTargetRight = VolumeRight * 4096;
    RampStepLeft = RampTargetLeft - RampVolumeLeft;
    RampStepRight = RampTargetRight - RampVolumeRight;
  }
  // The ramp must not outlast the tick, since the next update sets new targets. With 0 frames the
  // step stays the whole difference and no division by zero occurs.
  RampRemaining = module.RampLength;
  if (RampRemaining > module.SamplesPerTick) RampRemaining = module.SamplesPerTick;
  if (RampRemaining != 0) {
    RampStepLeft /= RampRemaining;
    if (module.OutputChannels() != 1) RampStepRight /= RampRemaining;
  }

  Frequency = module.PeriodToFrequency(Period, PeriodDelta);
  // 32.32 fixed point: 22050 Hz at an output rate of 44100 gives 2147483648, half a sample frame
  // per output frame.
  Increment = module.SampleRate != 0
                  ? static_cast<uint64_t>(static_cast<int64_t>(Frequency) * 4294967296LL / module.SampleRate)
                  : 0;
}
