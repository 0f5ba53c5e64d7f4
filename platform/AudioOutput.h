#pragma once
// Wave output in the manner of a polling waveOut client: the caller owns a few buffers, hands
// them to the device one after the other, and asks per buffer whether it has finished. Buffers
// play in the order handed over. Back ends: SDL2 audio (the default device), a silent device
// that finishes buffers at the real-time rate, and a WAV file that finishes them at once.
#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

namespace platform {

// One output buffer of 16-bit PCM, interleaved frames. `Done` is set by the device when the
// buffer has been played (or dropped by Reset); the owner clears it when it queues the buffer.
struct AudioBuffer {
  int16_t* Data = nullptr;
  uint32_t Bytes = 0;
  std::atomic<bool> Done{true};
  std::atomic<bool> Queued{false};
  int64_t FinishTimeNs = 0;  // silent device: when the buffer has played out
};

enum class AudioResult {
  Ok,
  StillPlaying,  // the device still holds the buffer
  Failed,        // no device, queue full, or a buffer the device cannot take
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;

  int32_t SampleRate() const { return Rate; }
  int32_t Channels() const { return ChannelCount; }

  // Queues a buffer whose `Done` flag the caller has cleared. The device keeps a pointer to it
  // until it is done.
  virtual AudioResult Write(AudioBuffer& buffer) = 0;
  // True once the buffer has played out (also for one never queued).
  virtual bool IsDone(AudioBuffer& buffer) = 0;
  // Takes a buffer back from the device: StillPlaying while it is queued and not done.
  AudioResult Release(AudioBuffer& buffer);
  // Drops everything queued; the dropped buffers count as done.
  virtual void Reset() = 0;
  // A short name of the back end ("sdl", "silent", "wav").
  virtual const char* Kind() const = 0;

 protected:
  AudioOutput(int32_t sampleRate, int32_t channels) : Rate(sampleRate), ChannelCount(channels) {}
  // Marks a buffer played out (or dropped): no longer queued, and done for its owner.
  static void Finish(AudioBuffer& buffer) {
    buffer.Queued.store(false, std::memory_order_relaxed);
    buffer.Done.store(true, std::memory_order_release);
  }

 private:
  int32_t Rate;
  int32_t ChannelCount;
};

// The default device through SDL2 audio, or null when no device opens.
std::unique_ptr<AudioOutput> OpenSdlAudioOutput(int32_t sampleRate, int32_t channels);
// A device that plays nothing and finishes each buffer when it would have played out.
std::unique_ptr<AudioOutput> OpenSilentAudioOutput(int32_t sampleRate, int32_t channels);
// Appends every queued buffer to a 16-bit PCM WAV file and finishes it at once; null when the
// file cannot be created.
std::unique_ptr<AudioOutput> OpenWavAudioOutput(const std::string& path, int32_t sampleRate,
                                                int32_t channels);
// SDL, else the silent device with a one-line notice on `notice` (when given).
std::unique_ptr<AudioOutput> OpenDefaultAudioOutput(int32_t sampleRate, int32_t channels,
                                                    std::ostream* notice);

}  // namespace platform
