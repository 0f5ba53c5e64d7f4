// The SDL2 back end: SDL pulls sound from its own thread through the callback, which takes the
// queued buffers in order and marks each one done when its last byte has been handed over.
// The queue is a single-producer, single-consumer ring, so queueing never waits for SDL's
// thread; only Reset and closing lock the device.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/AudioOutput.h"

namespace platform {

namespace {

class SdlAudioOutput final : public AudioOutput {
 public:
  SdlAudioOutput(int32_t sampleRate, int32_t channels) : AudioOutput(sampleRate, channels) {}

  ~SdlAudioOutput() override {
    if (Device != 0) SDL_CloseAudioDevice(Device);
    if (Initialised) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    Initialised = true;
    SDL_AudioSpec want{};
    want.freq = SampleRate();
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(Channels());
    want.samples = 1024;
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (Device == 0) return false;
    SDL_PauseAudioDevice(Device, 0);
    return true;
  }

  AudioResult Write(AudioBuffer& buffer) override {
    const uint32_t tail = Tail.load(std::memory_order_relaxed);
    if (tail - Head.load(std::memory_order_acquire) == Capacity) return AudioResult::Failed;
    buffer.Done.store(false, std::memory_order_relaxed);
    buffer.Queued.store(true, std::memory_order_relaxed);
    Ring[tail % Capacity] = &buffer;
    Tail.store(tail + 1, std::memory_order_release);
    return AudioResult::Ok;
  }

  bool IsDone(AudioBuffer& buffer) override { return buffer.Done.load(std::memory_order_acquire); }

  void Reset() override {
    SDL_LockAudioDevice(Device);
    uint32_t head = Head.load(std::memory_order_relaxed);
    const uint32_t tail = Tail.load(std::memory_order_relaxed);
    for (; head != tail; ++head) Finish(*Ring[head % Capacity]);
    Head.store(head, std::memory_order_release);
    Offset = 0;
    SDL_UnlockAudioDevice(Device);
  }

  const char* Kind() const override { return "sdl"; }

 private:
  static constexpr uint32_t Capacity = 16;

  static void Callback(void* userdata, Uint8* stream, int len) {
    static_cast<SdlAudioOutput*>(userdata)->Pull(stream, static_cast<uint32_t>(len));
  }

  void Pull(Uint8* stream, uint32_t len) {
    uint32_t head = Head.load(std::memory_order_relaxed);
    while (len > 0) {
      if (head == Tail.load(std::memory_order_acquire)) {
        std::memset(stream, 0, len);  // underrun: silence until the next buffer arrives
        break;
      }
      AudioBuffer& buffer = *Ring[head % Capacity];
      const uint32_t n = std::min(len, buffer.Bytes - Offset);
      std::memcpy(stream, reinterpret_cast<const Uint8*>(buffer.Data) + Offset, n);
      stream += n;
      len -= n;
      Offset += n;
      if (Offset >= buffer.Bytes) {
        Offset = 0;
        Finish(buffer);
        Head.store(++head, std::memory_order_release);
      }
    }
  }

  SDL_AudioDeviceID Device = 0;
  bool Initialised = false;
  AudioBuffer* Ring[Capacity] = {};
  std::atomic<uint32_t> Head{0};  // advanced by SDL's thread
  std::atomic<uint32_t> Tail{0};  // advanced by the writer
  uint32_t Offset = 0;            // bytes of the head buffer already handed over
};

}  // namespace

std::unique_ptr<AudioOutput> OpenSdlAudioOutput(int32_t sampleRate, int32_t channels) {
  if (sampleRate <= 0 || channels < 1 || channels > 2) return nullptr;
  auto output = std::make_unique<SdlAudioOutput>(sampleRate, channels);
  if (!output->Open()) return nullptr;
  return output;
}

}  // namespace platform
