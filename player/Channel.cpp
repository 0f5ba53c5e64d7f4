// TVexoXMChannel: construction and the two resets several parts rely on.
#include "player/VexoXMModule.h"

// Gives a channel a known starting state. Reset runs ResetVoice and then clears the instrument,
// sample, mixing volumes and filter settings; TriggerNote calls ResetVoice alone when a cell names
// an instrument.
TVexoXMChannel::TVexoXMChannel(TVexoXMModule* module, int32_t index)
    : Module(module), Index(index), PluginSlot(0), DefaultPanning(128) {
  // Reset copies DefaultPanning into Panning, so the initializer has to set it first.
  Reset();
}

void TVexoXMChannel::ResetVoice() {
  Active = 0;
  for (TVexoXMEnvelopeHandler* handler : {&VolumeEnvelope, &PanningEnvelope}) {
    handler->Envelope = nullptr;
    handler->SetPosition(0);
    handler->KeyOn = 1;
  }
  KeyOff = 0;
  AutoVibratoSweep = 0;
  AutoVibratoPosition = 0;
  // Waveforms 4 and up carry their position over into the next voice.
  if (VibratoWaveform < 4) VibratoPosition = 0;
  if (TremoloWaveform < 4) TremoloPosition = 0;
  TremorCounter = 0;
  FadeoutVolume = 65536;
}

void TVexoXMChannel::Reset() {
  ResetVoice();
  Instrument = nullptr;
  Sample = nullptr;
  Panning = DefaultPanning;
  LastMixLeft = LastMixRight = 0;
  VolumeLeft = VolumeRight = 0;
  RampVolumeLeft = RampVolumeRight = 0;
  RampTargetLeft = RampTargetRight = 0;
  RampStepLeft = RampStepRight = 0;
  CurrentNote = 0;
  Cell = {};
  FilterCutoff = 127;
  FilterResonance = 0;
  ActiveMacro = 0;
  FilterEnabled = 0;
  FilterMode = 0;
  Surround = 0;
  ResetFilterOnNote = 0;
}
