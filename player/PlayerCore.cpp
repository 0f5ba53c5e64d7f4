#include "player/VexoXM.h"

TVexoXM::TVexoXM(int32_t sampleRate, int32_t bufferFrames, bool stereo) {
  if (sampleRate == 0) sampleRate = 44100;
  BufferFrames = bufferFrames;
  Module = std::make_unique<TVexoXMModule>(this);
  Module->SampleRate = sampleRate;
  Module->RampLength = sampleRate * 128 / 44100;
  ClickDecay = static_cast<int32_t>(static_cast<uint32_t>(sampleRate) * 256u / 44100u);
  if (ClickDecay < 2) ClickDecay = 2;
  InterpolationMode = 3;
  Clipping = 1;
  Module->Clear();
  SampleRate = sampleRate;
  OutputChannels = stereo ? 2 : 1;
  BufferBytes = BufferFrames * 2 * OutputChannels;
}

TVexoXM::~TVexoXM() {
  if (Module) Module->Clear();
}

void TVexoXM::UpdateTickLength() {
  if (Module->Tempo == 0) Module->Tempo = 125;
  TickLength = static_cast<int32_t>(static_cast<uint32_t>(SampleRate) * 640u /
                                    (static_cast<uint32_t>(Module->Tempo) * 256u));
  TickFramesLeft = TickLength;
  Module->SamplesPerTick = TickLength;
}

void TVexoXM::NextTick() {
  Module->ProcessTick();
  UpdateTickLength();
}
