#pragma once
// TVexoXM: the music player object. Owns the module and renders it tick by tick.
#include <cstdint>
#include <memory>

class TVexoXMModule;

class TVexoXM {
 public:
  int32_t SampleRate = 0;      // output rate in Hz
  int32_t OutputChannels = 2;  // 1 mono, 2 stereo (interleaved left, right)
  int32_t BufferBytes = 0;     // BufferFrames x OutputChannels x 2
  int32_t CurrentBuffer = 0;
  uint8_t Terminated = 0;
  int32_t TickLength = 0;      // output frames per tick
  int32_t TickFramesLeft = 0;  // frames left before the next tick runs
  int32_t ClickDecay = 2;
  int32_t BufferFrames = 0;
  std::unique_ptr<TVexoXMModule> Module;
  uint8_t InterpolationMode = 3;  // 0 none, 1 linear, 2 cubic spline, 3 windowed FIR
  uint8_t Clipping = 1;

  // SampleRate 0 means 44100.
  TVexoXM(int32_t SampleRate, int32_t BufferFrames, bool Stereo);
  TVexoXM(const TVexoXM&) = delete;
  TVexoXM& operator=(const TVexoXM&) = delete;
  ~TVexoXM();

  void UpdateTickLength();  // TickLength from the module's Tempo
  void NextTick();          // one tick of the song, then the new tick length
};
