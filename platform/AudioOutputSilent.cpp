// The silent device: nothing is heard, but every buffer takes as long to finish as it would
// take to play, so that whoever follows the playing position sees it move in real time.
#include <chrono>

#include "platform/AudioOutput.h"

namespace platform {

namespace {

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

class SilentAudioOutput final : public AudioOutput {
 public:
  SilentAudioOutput(int32_t sampleRate, int32_t channels) : AudioOutput(sampleRate, channels) {}

  AudioResult Write(AudioBuffer& buffer) override {
    // Forget buffers that have played out (or were taken back and may come again), then take
    // the new one behind the last queued.
    int kept = 0;
    for (int i = 0; i < Count; ++i)
      if (Queue[i]->Queued.load(std::memory_order_acquire) && !IsDone(*Queue[i])) Queue[kept++] = Queue[i];
    Count = kept;
    if (Count == Capacity) return AudioResult::Failed;
    const int64_t now = NowNs();
    if (QueueEndNs < now) QueueEndNs = now;
    const int64_t frames = buffer.Bytes / (2 * Channels());
    QueueEndNs += frames * 1000000000 / SampleRate();
    buffer.FinishTimeNs = QueueEndNs;
    buffer.Done.store(false, std::memory_order_relaxed);
    buffer.Queued.store(true, std::memory_order_release);
    Queue[Count++] = &buffer;
    return AudioResult::Ok;
  }

  bool IsDone(AudioBuffer& buffer) override {
    if (buffer.Done.load(std::memory_order_acquire)) return true;
    if (!buffer.Queued.load(std::memory_order_acquire) || NowNs() < buffer.FinishTimeNs) return false;
    Finish(buffer);
    return true;
  }

  void Reset() override {
    for (int i = 0; i < Count; ++i) Finish(*Queue[i]);
    Count = 0;
    QueueEndNs = 0;
  }

  const char* Kind() const override { return "silent"; }

 private:
  static constexpr int Capacity = 16;

  AudioBuffer* Queue[Capacity] = {};
  int Count = 0;
  int64_t QueueEndNs = 0;
};

}  // namespace

std::unique_ptr<AudioOutput> OpenSilentAudioOutput(int32_t sampleRate, int32_t channels) {
  if (sampleRate <= 0 || channels < 1 || channels > 2) return nullptr;
  return std::make_unique<SilentAudioOutput>(sampleRate, channels);
}

}  // namespace platform
