// TVexoXMEnvelope and TVexoXMInstrument.
#include <cstring>

#include "player/VexoXMModule.h"

// Both Clear methods empty their object, and the instrument's constructor and destructor rely on
// its own.
void TVexoXMEnvelope::Clear() {
  Enabled = Loop = Sustain = 0;
  for (auto& point : Points) point = {};
  NumPoints = LoopStart = LoopEnd = SustainPoint = 0;
}

TVexoXMInstrument::TVexoXMInstrument() {
  Clear();
}

TVexoXMInstrument::~TVexoXMInstrument() {
  Clear();
}

void TVexoXMInstrument::Clear() {
  // Frees the samples, so a channel's plain Sample pointer to one of them is no longer valid.
  for (auto& sample : Samples) sample.reset();
  std::memset(SampleMap, 0, sizeof SampleMap);
  VolumeEnvelope.Clear();
  PanningEnvelope.Clear();
  Fadeout = 0;
  VibratoType = VibratoSweep = VibratoDepth = VibratoRate = 0;
}
