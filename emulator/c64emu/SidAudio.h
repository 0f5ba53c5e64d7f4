#pragma once
// The sound of a C64 run on its own: the SID's samples, frame by frame, to the audio device.
// Silent when the settings say SIDType = NONE (or a kind we do not know) and whenever the show
// started the program (the show plays its own music). Muted, the chip keeps running but its
// samples are dropped (warp: no sped-up sound; the person's mute key).
//
// Latency: the device's own buffer (1024 samples, 21 ms) plus what waits here: a cushion of
// silence first (100 ms), at most MaxQueued samples (167 ms). That much lets the program be kept
// from running for a while on a busy machine without a gap; after an underrun the cushion goes
// first again, so a late frame costs one gap and not one per frame after it.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "emulator/chips/C64Board.h"
#include "platform/AudioOutput.h"

namespace c64emu {

struct Prefs;

// The chip the settings ask for, or none: SIDType NONE, a kind we do not know (with a notice on
// `notice`), or a program the show started.
std::optional<emulator::SidModel> ChosenSidModel(const Prefs& prefs, bool startedByShow,
                                                 std::ostream& notice);

class SidAudio {
 public:
  static constexpr int32_t SampleRate = 48000;
  static constexpr uint32_t MaxQueued = 8000;  // samples waiting for the device (167 ms)
  static constexpr uint32_t Cushion = 4800;    // silence ahead at the start and after an underrun
  // Buffers small enough that the count of samples still queued (whole buffers until they are
  // done) is close to the truth; as many as the device takes.
  static constexpr int SlotCount = 16;
  static constexpr uint32_t SlotSamples = 512;
  static constexpr uint32_t ScratchSamples = 2048;

  SidAudio() = default;
  SidAudio(const SidAudio&) = delete;
  SidAudio& operator=(const SidAudio&) = delete;
  ~SidAudio() { Stop(); }

  // Chooses the chip as ChosenSidModel does and, unless it stays silent, opens the default
  // device (the silent one when none opens, with a notice on `notice`). True when sound plays.
  bool Start(emulator::C64Board& board, const Prefs& prefs, bool startedByShow, std::ostream& notice);
  // The same with a device of the caller's (tests, other back ends).
  bool Start(emulator::C64Board& board, emulator::SidModel model,
             std::unique_ptr<platform::AudioOutput> output);
  void Stop();

  bool Playing() const { return Output != nullptr; }
  // Muted while running fast (warp).
  void SetMuted(bool muted) {
    if (Muted && !muted) Started = false;  // the gap after it is no underrun
    Muted = muted;
  }
  bool IsMuted() const { return Muted || Silenced; }
  // The person's mute, apart from warp's.
  void SetSilenced(bool silenced) {
    if (Silenced && !silenced) Started = false;
    Silenced = silenced;
  }
  // The program stops making frames for a while (pause, the monitor): the gap is no underrun.
  void ExpectGap() { Started = false; }
  bool IsSilenced() const { return Silenced; }
  // Loudness in percent of the chip's own, 0 to 100.
  void SetVolume(int percent) { Volume = percent < 0 ? 0 : percent > 100 ? 100 : percent; }
  int VolumePercent() const { return Volume; }
  // Times the device ran dry before a frame's samples came, and samples dropped to stay within
  // the latency bound: both stay at or near zero at real time.
  uint64_t Underruns() const { return UnderrunCount; }
  uint64_t DroppedSamples() const { return DroppedCount; }

  // After each frame (the board has brought the chip up to date): its new samples to the device.
  // Allocates nothing.
  void AfterFrame();

 private:
  struct Slot {
    platform::AudioBuffer Buffer;
    int16_t Samples[SlotSamples];
  };

  uint32_t QueuedSamples();
  uint32_t Queue(const int16_t* samples, uint32_t count);  // how many were queued

  emulator::C64Board* Board = nullptr;
  std::unique_ptr<platform::AudioOutput> Output;
  std::unique_ptr<Slot[]> Slots;
  int Next = 0;
  bool Muted = false, Silenced = false;
  int Volume = 100;
  bool Started = false;  // the first cushion is no underrun
  uint64_t UnderrunCount = 0, DroppedCount = 0;
  int16_t Scratch[ScratchSamples] = {};
};

}  // namespace c64emu
