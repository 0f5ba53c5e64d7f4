// Channel effects: notes, the volume column and the effect column, row by row and tick by tick.
#include <cmath>

#include "player/VexoXMModule.h"

namespace {

// Turns the channel's current cell into changes of period, volume, panning, sample position and
// filter. ProcessRow handles a row's first tick and ProcessTickEffects the later ones; both clear
// PeriodDelta and VolumeDelta, then run the volume column before the effect column, so the effect
// column wins where both set the same field. Slides change Period and Volume for good, while
// vibrato, arpeggio, tremolo and tremor add to the deltas, which last one tick. Jumps, speed,
// tempo and global volume go to the module that the channels share.
constexpr double Pi = 3.14159265358979323846;

// Vibrato and tremolo waveforms at position q (0..63); w selects the shape (w mod 4).
int32_t WaveformValue(TVexoXMModule& module, int32_t q, int32_t w) {
  // The sine gives 256 at q = 16 and -256 at q = 48. Waveforms 4 to 7 have the shapes of 0 to 3;
  // the difference lies in ResetVoice, which leaves their position alone.
  switch (w % 4) {
    case 0:
      return static_cast<int32_t>(std::sin(q * 2.0 * Pi / 64.0) * 256.0);
    case 1:
      return 255 - 4 * q;
    case 2:
      return q < 32 ? 255 : -255;
    default:
      return module.NextRandom();
  }
}

// A fine slide's amount: a nonzero parameter is remembered, 0 takes the amount remembered.
int32_t Remembered(int32_t& memory, int32_t parameter) {
  if (parameter) memory = parameter;
  return memory;
}

// Lets an envelope held at its sustain point move on, since the envelope's Step holds there while
// KeyOn is set.
void KeyRelease(TVexoXMChannel& channel) {
  channel.VolumeEnvelope.KeyOn = 0;
  channel.PanningEnvelope.KeyOn = 0;
  channel.KeyOff = 1;
}

}  // namespace

void TVexoXMChannel::TriggerNote() {
  // Any of these three cell forms makes the note a slide target: the sounding voice goes on and
  // TargetPeriod alone tells it where to go.
  const bool portamento = Cell.Effect == EffectTonePortamento ||
                          Cell.Effect == EffectTonePortamentoVolumeSlide ||
                          (Cell.Volume & 0xF0) == VolumeTonePortamento;
  if (Cell.Instrument >= 1 && Cell.Instrument <= 255) {
    // Clears Active, which is set again further down once there is a sample to play.
    ResetVoice();
    Instrument = Module->Instruments[static_cast<size_t>(Cell.Instrument)].get();
    if (Instrument != nullptr) {
      VolumeEnvelope.Envelope = &Instrument->VolumeEnvelope;
      PanningEnvelope.Envelope = &Instrument->PanningEnvelope;
      // ResetVoice set the position while Envelope was null and so could not look up a point; the
      // lookup needs the pointers assigned just above.
      VolumeEnvelope.SetPosition(0);
      PanningEnvelope.SetPosition(0);
      VolumeEnvelope.KeyOn = 1;
      PanningEnvelope.KeyOn = 1;
      KeyOff = 0;
      FadeoutVolume = 65536;
    }
  }
  if (Instrument != nullptr && Cell.Note >= 1 && Cell.Note <= NoteLast) {
    // A slide keeps the sample that is sounding. SampleMap counts from 0 but notes count from 1,
    // hence the subtraction.
    if (!(portamento && Sample != nullptr))
      Sample = Instrument->Samples[Instrument->SampleMap[Cell.Note - 1]].get();
    if (Sample != nullptr) {
      CurrentNote = Sample->RelativeNote + Cell.Note - 1;
      Finetune = Sample->Finetune;
      TargetPeriod = Module->NoteToPeriod(CurrentNote, Finetune);
      // A Period of 0 means there is no pitch to slide from, so the note then starts normally
      // despite the portamento.
      if (portamento && Period != 0) {
        CurrentNote = Cell.Note;
      } else {
        if (ResetFilterOnNote) FilterEnabled = 0;
        VolumeEnvelope.SetPosition(0);
        PanningEnvelope.SetPosition(0);
        Period = TargetPeriod;
        Position = 0;
        Backward = 0;
        // The voice that was sounding is cut: its last output goes to click removal.
        Module->ClickRemovalLeft += LastMixLeft;
        Module->ClickRemovalRight += LastMixRight;
        // Zeroed after the hand-over, so that another trigger before the next mix does not add the
        // same output twice.
        LastMixLeft = LastMixRight = 0;
        VolumeLeft = VolumeRight = 0;
        RampVolumeLeft = RampVolumeRight = 0;
        Active = 1;
      }
    }
  }
  // An instrument number brings back the sample's volume even without a note or during a slide; a
  // note without a number keeps the current volume.
  if (Cell.Instrument != 0 && Sample != nullptr) {
    Active = 1;
    Volume = Sample->Volume;
    if (Sample->HasPanning) Panning = Sample->Panning;
  }
  // Comes last because an instrument number in the same cell sets KeyOn again above and would undo
  // the release.
  if (Cell.Note == NoteKeyOff) KeyRelease(*this);
}

void TVexoXMChannel::ProcessRow() {
  // Parameter 0xD3 puts the trigger off until tick 3, where ExtendedLaterTick makes the call; 0xD0
  // triggers at once.
  const bool noteDelay =
      Cell.Effect == EffectExtended && (Cell.EffectParameter >> 4) == 0xD && (Cell.EffectParameter & 15) != 0;
  // Must precede both columns: it loads volume and panning and zeroes Position, which a set
  // volume, set panning or sample offset in the same cell then overrides.
  if (!noteDelay) TriggerNote();
  PeriodDelta = 0;
  VolumeDelta = 0;
  VolumeColumnFirstTick();
  EffectFirstTick();
}

void TVexoXMChannel::ProcessTickEffects() {
  PeriodDelta = 0;
  VolumeDelta = 0;
  VolumeColumnLaterTick();
  EffectLaterTick();
}

void TVexoXMChannel::VolumeColumnFirstTick() {
  const int32_t v = Cell.Volume;
  const int32_t y = v & 15;
  if (v >= VolumeSetFirst && v <= VolumeSetLast) {
    Volume = v - VolumeSetFirst;
    return;
  }
  switch (v & 0xF0) {
    case VolumeFineDown:
      Volume -= y;
      break;
    case VolumeFineUp:
      Volume += y;
      break;
    case VolumeVibratoSpeed:
      VibratoSpeed = y;
      break;
    case VolumeVibrato:
      // Stores the depth without moving the vibrato, whereas EffectVibrato also steps on the first
      // tick.
      VibratoDepth = y;
      break;
    case VolumeSetPanning:
      // Sixteen steps from 0 to 240; y = 8 gives 128, the value the constructor uses as default.
      Panning = y * 16;
      break;
    case VolumeTonePortamento:
      TonePortamentoSpeed = y;
      break;
    default:
      break;
  }
}

void TVexoXMChannel::VolumeColumnLaterTick() {
  const int32_t y = Cell.Volume & 15;
  switch (Cell.Volume & 0xF0) {
    case VolumeSlideDown:
      Volume -= y;
      break;
    case VolumeSlideUp:
      Volume += y;
      break;
    case VolumeVibrato:
      VibratoStep();
      break;
    case VolumePanningSlideLeft:
      Panning -= y;
      break;
    case VolumePanningSlideRight:
      Panning += y;
      break;
    case VolumeTonePortamento:
      TonePortamentoStep();
      break;
    default:
      break;
  }
}

void TVexoXMChannel::EffectFirstTick() {
  const int32_t p = Cell.EffectParameter;
  const int32_t x = (p >> 4) & 15;
  const int32_t y = p & 15;
  TVexoXMModule& module = *Module;
  switch (Cell.Effect) {
    case EffectArpeggio:
      if (p) {
        ArpeggioDelta[0] = 0;
        for (int k = 1; k <= 2; ++k) {
          const int32_t semitones = k == 1 ? x : y;
          // Amiga periods are not evenly spaced, so the offset depends on the note and is taken as
          // the difference of two periods.
          ArpeggioDelta[k] = module.LinearFrequencies
                                 ? 64 * semitones
                                 : module.NoteToPeriod(CurrentNote + semitones, Finetune) -
                                       module.NoteToPeriod(CurrentNote, Finetune);
        }
      }
      break;
    case EffectPortamentoUp:
      // Zero keeps the speed of an earlier row. The slide itself is left to EffectLaterTick, so
      // the first tick does not move Period.
      if (p) PortamentoUpSpeed = p;
      break;
    case EffectPortamentoDown:
      if (p) PortamentoDownSpeed = p;
      break;
    case EffectTonePortamento:
      if (p) TonePortamentoSpeed = p;
      break;
    case EffectVibrato:
      if (p) {
        VibratoSpeed = x;
        VibratoDepth = y;
      }
      VibratoStep();
      break;
    case EffectTonePortamentoVolumeSlide:
      // One signed speed covers both directions: 0x30 gives 3, 0x04 gives -4 and 0x35 gives -2.
      // The three volume slide effects share this memory.
      if (p) VolumeSlideSpeed = x - y;
      break;
    case EffectVibratoVolumeSlide:
      if (p) VolumeSlideSpeed = x - y;
      VibratoStep();
      break;
    case EffectTremolo:
      if (p) {
        TremoloSpeed = x;
        TremoloDepth = y;
      }
      break;
    case EffectSetPanning:
      Panning = p;
      break;
    case EffectSampleOffset:
      // The shift places the frame number above 32 fraction bits: p = 2 starts at frame 512.
      Position = static_cast<int64_t>(p * 256) << 32;
      break;
    case EffectVolumeSlide:
      if (p) VolumeSlideSpeed = x - y;
      break;
    case EffectPositionJump:
      module.JumpOrder = p;
      // A position jump and a pattern break in one row combine in either order: the jump leaves a
      // row already pending, and the break leaves an order already pending.
      if (!module.JumpPending) module.JumpRow = 0;
      module.JumpPending = 1;
      break;
    case EffectSetVolume:
      Volume = p;
      break;
    case EffectPatternBreak:
      if (!module.JumpPending) module.JumpOrder = module.CurrentOrder + 1;
      module.JumpRow = p;
      module.JumpPending = 1;
      break;
    case EffectExtended:
      ExtendedFirstTick();
      break;
    case EffectSetSpeedTempo:
      if (p <= 32)
        module.Speed = static_cast<uint8_t>(p);
      else
        module.Tempo = static_cast<uint8_t>(p);
      break;
    case EffectSetGlobalVolume:
      module.GlobalVolume = p;
      break;
    case EffectGlobalVolumeSlide:
      if (p) GlobalVolumeSlideSpeed = x - y;
      break;
    case EffectKeyOff:
      KeyRelease(*this);
      break;
    case EffectEnvelopePosition:
      VolumeEnvelope.SetPosition(p);
      PanningEnvelope.SetPosition(p);
      break;
    case EffectPanningSlide:
      if (p) PanningSlideSpeed = x - y;
      break;
    case EffectFilterResonance:
      FilterResonance = p;
      // The argument is read before UpdateFilter sets FilterEnabled. A filter already running
      // keeps its history, so its output does not jump.
      UpdateFilter(!FilterEnabled);
      break;
    case EffectMultiRetrig:
      if (p) {
        RetrigVolumeMode = x;
        RetrigInterval = y;
      }
      break;
    case EffectTremor:
      if (p) {
        TremorOnTime = x;
        TremorOffTime = y;
      }
      // Steps here as well as on later ticks, so that TremorCounter counts the first tick of a row
      // too.
      TremorStep();
      break;
    case EffectExtraFine:
      ExtraFineFirstTick();
      break;
    case EffectMacro:
    case EffectSmoothMacro:
      RunMacroEffect();
      break;
    default:
      break;
  }
}

void TVexoXMChannel::EffectLaterTick() {
  const int32_t p = Cell.EffectParameter;
  switch (Cell.Effect) {
    case EffectArpeggio:
      if (p) ArpeggioStep();
      break;
    case EffectPortamentoUp:
      // A smaller period is a higher pitch. The factor 4 makes a speed of 3 take 12 units off per
      // tick; the extra fine slides work in single units.
      Period -= 4 * PortamentoUpSpeed;
      break;
    case EffectPortamentoDown:
      Period += 4 * PortamentoDownSpeed;
      break;
    case EffectTonePortamento:
      TonePortamentoStep();
      break;
    case EffectVibrato:
      VibratoStep();
      break;
    case EffectTonePortamentoVolumeSlide:
      TonePortamentoStep();
      VolumeSlideStep();
      break;
    case EffectVibratoVolumeSlide:
      VibratoStep();
      VolumeSlideStep();
      break;
    case EffectTremolo:
      TremoloStep();
      break;
    case EffectVolumeSlide:
      VolumeSlideStep();
      break;
    case EffectExtended:
      ExtendedLaterTick();
      break;
    case EffectGlobalVolumeSlide:
      Module->GlobalVolume += GlobalVolumeSlideSpeed;
      break;
    case EffectPanningSlide:
      Panning += PanningSlideSpeed;
      break;
    case EffectMultiRetrig:
      MultiRetrig();
      break;
    case EffectTremor:
      TremorStep();
      break;
    case EffectMacro:
    case EffectSmoothMacro:
      RunMacroEffect();
      break;
    default:
      break;
  }
}

void TVexoXMChannel::ExtendedFirstTick() {
  const int32_t x = (Cell.EffectParameter >> 4) & 15;
  const int32_t y = Cell.EffectParameter & 15;
  TVexoXMModule& module = *Module;
  switch (x) {
    case 0x1:
      // With y = 3 Period drops by 12 and the 3 is stored; a later y = 0 drops it by 12 again. Up
      // and down have separate memories.
      Period -= 4 * Remembered(FinePortamentoUpSpeed, y);
      break;
    case 0x2:
      Period += 4 * Remembered(FinePortamentoDownSpeed, y);
      break;
    case 0x3:
      Glissando = y != 0;
      break;
    case 0x4:
      VibratoWaveform = y % 8;
      break;
    case 0x5:
      // The note is looked up with the old Finetune and converted back with the new one, so
      // Finetune may change only after this line.
      Period = module.NoteToPeriod(module.PeriodToNote(Period, Finetune), y);
      Finetune = y;
      break;
    case 0x6:
      if (y == 0) {
        // While a loop is running its start row is passed again and again, so the mark is left as
        // it is.
        if (!LoopActive) LoopRow = module.CurrentRow;
      } else {
        bool jump = true;
        if (!LoopActive) {
          LoopCount = y;
          LoopActive = 1;
        } else if (LoopCount == 0) {
          LoopActive = 0;
          jump = false;
        } else {
          LoopCount -= 1;
        }
        if (jump) {
          // Sets both order and row without asking JumpPending, so a loop replaces a jump made
          // earlier in the same row.
          module.JumpOrder = module.CurrentOrder;
          module.JumpRow = LoopRow;
          module.JumpPending = 1;
        }
      }
      break;
    case 0x7:
      TremoloWaveform = y % 8;
      break;
    case 0xA:
      Volume += Remembered(FineVolumeUpSpeed, y);
      break;
    case 0xB:
      Volume -= Remembered(FineVolumeDownSpeed, y);
      break;
    case 0xF:
      ActiveMacro = y;
      break;
    default:
      break;  // E0, E8, E9/EC/ED (later ticks), EE (pattern delay, not supported)
  }
}

void TVexoXMChannel::ExtendedLaterTick() {
  const int32_t x = (Cell.EffectParameter >> 4) & 15;
  const int32_t y = Cell.EffectParameter & 15;
  const int32_t tick = Module->TickCounter;
  switch (x) {
    case 0x9:
      // With y = 3 the note restarts at ticks 3, 6 and so on. Testing y first also keeps the
      // modulo from dividing by zero.
      if (y && tick % y == 0) TriggerNote();
      break;
    case 0xC:
      if (tick == y) Volume = 0;
      break;
    case 0xD:
      // Plays the note that ProcessRow held back; if the row ends before tick y, it is not played.
      if (y && tick == y) TriggerNote();
      break;
    default:
      break;
  }
}

void TVexoXMChannel::ExtraFineFirstTick() {
  const int32_t x = (Cell.EffectParameter >> 4) & 15;
  const int32_t y = Cell.EffectParameter & 15;
  switch (x) {
    case 0x1:
      Period -= Remembered(ExtraFinePortamentoUpSpeed, y);
      break;
    case 0x2:
      Period += Remembered(ExtraFinePortamentoDownSpeed, y);
      break;
    case 0x9:
      switch (y) {
        case 0:
          Surround = 1;
          break;
        case 1:
          Surround = 0;
          break;
        case 12:
          // Takes effect in TriggerNote, which turns the filter off at a fresh note while this
          // flag is set.
          ResetFilterOnNote = 0;
          break;
        case 13:
          ResetFilterOnNote = 1;
          break;
        case 14:
          Backward = 0;
          break;
        case 15:
          // TriggerNote sets Backward to 0, but it has already run for this row, so the direction
          // also holds for a note in the same cell.
          Backward = 1;
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

void TVexoXMChannel::MultiRetrig() {
  const int32_t tick = Module->TickCounter;
  if (RetrigInterval == 0 || tick % RetrigInterval != 0) return;
  // The volume change has to follow the trigger. If the cell names an instrument, the trigger
  // reloads the sample's volume, so changes do not build up: from 64, mode 1 gives 63 each time.
  TriggerNote();
  switch (RetrigVolumeMode) {
    case 1:
      Volume -= 1;
      break;
    case 2:
      Volume -= 2;
      break;
    case 3:
      Volume -= 4;
      break;
    case 4:
      Volume -= 8;
      break;
    case 5:
      Volume -= 16;
      break;
    case 6:
      // Multiplying first loses less to rounding: 50 becomes 33, where dividing first would give
      // 32.
      Volume = Volume * 2 / 3;
      break;
    case 7:
      Volume = Volume / 2;
      break;
    case 9:
      Volume += 1;
      break;
    case 10:
      Volume += 2;
      break;
    case 11:
      Volume += 4;
      break;
    case 12:
      Volume += 8;
      break;
    case 13:
      Volume += 16;
      break;
    case 14:
      Volume = Volume * 3 / 2;
      break;
    case 15:
      Volume = Volume * 2;
      break;
    default:
      break;  // 0 and 8: no change
  }
}

void TVexoXMChannel::ArpeggioStep() {
  // Entry 0 is zero, so ticks 1, 2 and 3 give the x offset, the y offset and the plain note.
  PeriodDelta += ArpeggioDelta[Module->TickCounter % 3];
}

void TVexoXMChannel::VibratoStep() {
  const int32_t s = WaveformValue(*Module, VibratoPosition, VibratoWaveform);
  // At the sine's peak of 256 a depth of 8 gives 16, then 64. Dividing before the last factor
  // makes the result a multiple of 4.
  PeriodDelta += ((s * VibratoDepth) / 128) * 4;
  // Moves on after the value is taken, so a reset position is heard first. Speed 4 completes the
  // 64 positions in 16 ticks.
  VibratoPosition = (VibratoPosition + VibratoSpeed) % 64;
}

void TVexoXMChannel::TremoloStep() {
  const int32_t s = WaveformValue(*Module, TremoloPosition, TremoloWaveform);
  // Changes VolumeDelta and leaves Volume alone, so the base volume survives. A sine peak of 256
  // at depth 4 adds 16.
  VolumeDelta += (s * TremoloDepth) / 64;
  TremoloPosition = (TremoloPosition + TremoloSpeed) % 64;
}

void TVexoXMChannel::TremorStep() {
  const int32_t cycle = TremorOnTime + TremorOffTime;
  // With both times zero the modulo below would divide by zero.
  if (cycle == 0) return;
  // Cancels the whole Volume for this tick yet keeps it for the next sounding one. On 2 and off 1
  // give a cycle of 3: counts 0 and 1 sound, count 2 is silent.
  if (TremorCounter >= TremorOnTime) VolumeDelta -= Volume;
  TremorCounter = (TremorCounter + 1) % cycle;
}

void TVexoXMChannel::TonePortamentoStep() {
  TVexoXMModule& module = *Module;
  const int32_t s = 4 * TonePortamentoSpeed;
  if (TargetPeriod > Period) {
    int32_t bound = 0;
    // A rising period lowers the pitch, so the limit is the period one note down; with Glissando a
    // tick goes no further than that.
    if (Glissando) bound = module.NoteToPeriod(module.PeriodToNote(Period, Finetune) - 1, Finetune);
    Period += s;
    // Stops exactly on the target: from 1000 towards 1010 a step of 16 gives 1016, cut to 1010.
    // Once both are equal neither branch runs.
    if (Period > TargetPeriod) Period = TargetPeriod;
    if (Glissando && Period > bound) Period = bound;
  } else if (TargetPeriod < Period) {
    int32_t bound = 0;
    if (Glissando) bound = module.NoteToPeriod(module.PeriodToNote(Period, Finetune) + 1, Finetune);
    Period -= s;
    if (Period < TargetPeriod) Period = TargetPeriod;
    if (Glissando && Period < bound) Period = bound;
  }
}

void TVexoXMChannel::VolumeSlideStep() {
  Volume += VolumeSlideSpeed;
}
