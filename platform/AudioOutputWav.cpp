// The WAV-file device: every queued buffer is appended to the file and is finished at once.
#include "platform/AudioOutput.h"
#include "platform/WavWriter.h"

namespace platform {

namespace {

class WavAudioOutput final : public AudioOutput {
 public:
  WavAudioOutput(int32_t sampleRate, int32_t channels) : AudioOutput(sampleRate, channels) {}
  ~WavAudioOutput() override { Writer.Close(); }

  bool Open(const std::string& path) { return Writer.Open(path, SampleRate(), Channels()); }

  // The buffer is finished even when the writer fails, so code polling IsDone is not left waiting
  // on a buffer that will never play; the failure shows only in the result.
  AudioResult Write(AudioBuffer& buffer) override {
    // The writer gets a count of 16-bit samples over all channels, not of frames: 4096 bytes make
    // 2048, in mono and stereo alike.
    const bool ok = Writer.Write(buffer.Data, buffer.Bytes / 2);
    Finish(buffer);
    return ok ? AudioResult::Ok : AudioResult::Failed;
  }

  bool IsDone(AudioBuffer& buffer) override { return buffer.Done.load(std::memory_order_acquire); }
  // Write leaves no buffer queued, so there is nothing to finish here.
  void Reset() override {}
  const char* Kind() const override { return "wav"; }

 private:
  WavWriter Writer;
};

}  // namespace

std::unique_ptr<AudioOutput> OpenWavAudioOutput(const std::string& path, int32_t sampleRate,
                                                int32_t channels) {
  // Refused before Open, so bad arguments never touch the file at `path`.
  if (sampleRate <= 0 || channels < 1 || channels > 2) return nullptr;
  auto output = std::make_unique<WavAudioOutput>(sampleRate, channels);
  if (!output->Open(path)) return nullptr;
  return output;
}

}  // namespace platform
