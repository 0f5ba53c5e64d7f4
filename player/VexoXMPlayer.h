#pragma once
// TVexoXM: the music player object. It owns the module, the two interpolation tables, the
// output device with four 16-bit buffers, one 32-bit mix buffer and the audio thread, which
// every 50 ms refills the buffers the device has finished, in rotation.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/AudioOutput.h"
#include "player/InterpolationTables.h"
#include "player/VexoXMModule.h"

// The song position of the tick being mixed, as one consistent copy (see
// TVexoXM::SongPosition). CurrentOrder and CurrentRow have the module's meaning: the order
// position and row of the next row to fetch, so during row r of a pattern CurrentRow is r + 1.
struct TVexoXMSongPosition {
  int32_t CurrentOrder = 0;
  int32_t CurrentRow = 0;
  int32_t Pattern = 0;         // the pattern playing
  int32_t Speed = 0;           // ticks per row
  int32_t Tempo = 0;           // beats per minute
  int64_t FramesRendered = 0;  // output frames mixed since Play or Rewind
};

// Values of TVexoXM::InterpolationMode: how the mixer reads a sample between its frames.
enum TVexoXMInterpolation : uint8_t {
  InterpolationNone = 0,
  InterpolationLinear = 1,
  InterpolationCubicSpline = 2,  // TVexoXMCubicSpline's table
  InterpolationWindowedFIR = 3,  // TVexoXMWindowedFIR's table
};

// The stream format handed to the device: 16-bit PCM.
struct TVexoXMWaveFormat {
  uint16_t FormatTag = 1;  // PCM
  uint16_t Channels = 0;
  uint32_t SamplesPerSec = 0;
  uint32_t AvgBytesPerSec = 0;
  uint16_t BlockAlign = 0;
  uint16_t BitsPerSample = 16;
};

class TVexoXM {
 public:
  static constexpr int BufferCount = 4;
  static constexpr int PollMilliseconds = 50;
  static constexpr int InterpolationModes = 4;  // the valid modes are 0 .. InterpolationModes - 1

  int32_t SampleRate = 0;      // output rate in Hz
  int32_t OutputChannels = 2;  // 1 mono, 2 stereo (interleaved left, right)
  int32_t BufferBytes = 0;     // BufferFrames x OutputChannels x 2
  TVexoXMWaveFormat WaveFormat;
  std::unique_ptr<platform::AudioOutput> WaveOut;  // opened by Play unless given to the constructor
  platform::AudioBuffer Headers[BufferCount];      // each refers to one of the blocks below
  int32_t CurrentBuffer = 0;                       // the buffer the next refill looks at first
  std::thread ThreadHandle;                        // the audio thread, started by Play
  std::mutex CriticalSection;                      // the player's lock
  std::atomic<bool> Terminated{false};             // stop request, read without the lock
  int32_t TickLength = 0;                          // output frames per tick
  int32_t TickFramesLeft = 0;                      // frames left before the next tick runs; 0: tick first
  int32_t* MixBuffer = nullptr;                    // BufferFrames x OutputChannels accumulated values
  std::unique_ptr<TVexoXMCubicSpline> CubicSpline;
  std::unique_ptr<TVexoXMWindowedFIR> WindowedFIR;
  int32_t ClickDecay = 2;  // divisor of the per-frame decay of the click-removal offsets
  int32_t BufferFrames = 0;
  std::unique_ptr<TVexoXMModule> Module;
  uint8_t InterpolationMode = InterpolationWindowedFIR;  // a TVexoXMInterpolation
  uint8_t Clipping = 1;                                  // saturate when converting to 16 bits

  // SampleRate 0 means 44100. Without a Device, Play opens the default one (SDL, else the
  // silent device with a notice on stderr).
  TVexoXM(int32_t SampleRate, int32_t BufferFrames, bool Stereo,
          std::unique_ptr<platform::AudioOutput> Device = nullptr);
  TVexoXM(const TVexoXM&) = delete;
  TVexoXM& operator=(const TVexoXM&) = delete;
  virtual ~TVexoXM();

  // Restarts the song and starts the audio thread when a module is loaded; returns whether
  // one is.
  bool Play();
  // The position being mixed, read without the player's lock from any thread and without
  // allocating: the audio thread publishes it after every tick and every buffer. It runs
  // ahead of what is heard by the buffers queued at the device (up to BufferCount x
  // BufferFrames frames, see docs/ARCHITECTURE.md).
  TVexoXMSongPosition SongPosition() const;
  // The song back at its start, the first tick due before the next frame; no thread.
  void Rewind();
  void Lock() { CriticalSection.lock(); }
  void Unlock() { CriticalSection.unlock(); }

  void UpdateTickLength();  // TickLength from the module's Tempo
  void NextTick();          // one tick of the song, then the new tick length
  void ThreadProc();
  // Refills and queues every finished buffer, in rotation, taking the lock for each one.
  void RefillBuffers();
  // Renders BufferFrames frames into Target (BufferFrames x OutputChannels values).
  void FillBuffer(int16_t* Target);
  // Renders Frames (0 .. BufferFrames) frames into Target, running ticks as they fall due, and
  // returns the frames rendered; the next call goes on from there. With BufferFrames it is
  // FillBuffer. Each call is mixed as pieces of its own, and click removal fades a voice that
  // ends in a piece from that piece's start: calls of other lengths give other bits.
  int32_t RenderFrames(int16_t* Target, int32_t Frames);
  // Mixes all channels into frames Start .. Start + n - 1 of MixBuffer; returns n.
  int32_t RenderChunk(int32_t Start, int32_t Count);
  void ApplyClickRemoval(int32_t Start, int32_t Count);
  void MixChannel(TVexoXMChannel& Channel, int32_t Start, int32_t Count);
  // The first Frames frames of MixBuffer as 16-bit values into Target.
  void ConvertMixBuffer(int16_t* Target, int32_t Frames) const;
  // One accumulated value as a 16-bit output value.
  static int16_t ConvertSample(int32_t Value, bool Clipping);

 private:
  void PublishSongPosition();

  // The published position: a sequence count, odd while the fields change, around relaxed
  // atomic copies (a reader retries when the count moved), so that readers never block the
  // audio thread and never see a torn position.
  std::atomic<uint32_t> PositionSequence{0};
  std::atomic<int32_t> PublishedOrder{0}, PublishedRow{0}, PublishedPattern{0}, PublishedSpeed{0},
      PublishedTempo{0};
  std::atomic<int64_t> PublishedFrames{0};
  int64_t FramesRendered = 0;
  std::unique_ptr<int32_t[]> MixBlock;
  std::unique_ptr<int16_t[]> HeaderBlocks[BufferCount];
};
