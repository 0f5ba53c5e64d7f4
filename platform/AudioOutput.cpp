/*
 * Tells an owner whether its buffer is free again, and opens the default output, falling back to a
 * silent one when SDL gives none.
 */
#include "platform/AudioOutput.h"

#include <ostream>

namespace platform {

AudioResult AudioOutput::Release(AudioBuffer& buffer) {
  // A buffer not queued passes without the device being asked.
  if (buffer.Queued.load(std::memory_order_acquire) && !IsDone(buffer)) return AudioResult::StillPlaying;
  return AudioResult::Ok;
}

std::unique_ptr<AudioOutput> OpenDefaultAudioOutput(int32_t sampleRate, int32_t channels,
                                                    std::ostream* notice) {
  if (auto sdl = OpenSdlAudioOutput(sampleRate, channels)) return sdl;
  if (notice) *notice << "No audio device could be opened; playing silently in real time.\n";
  return OpenSilentAudioOutput(sampleRate, channels);
}

}  // namespace platform
