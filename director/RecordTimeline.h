#pragma once
// Where a recording's frame n falls on the three clocks it keeps together: the picture (n/fps
// seconds), the emulated C64 (PAL frames of 312 x 63 cycles at 985248 Hz) and the sound (48 kHz
// samples). All counts are whole numbers computed without rounding drift, so frame n always
// meets the same emulator frame and the same sample.
#include <cstdint>

namespace director {

struct TRecordTimeline {
  static constexpr int64_t SampleRate = 48000;
  static constexpr int64_t PalCyclesPerSecond = 985248;
  static constexpr int64_t PalCyclesPerFrame = 312 * 63;

  int64_t Fps = 60;

  double FrameSeconds(int64_t frame) const { return static_cast<double>(frame) / static_cast<double>(Fps); }
  // Emulator frames that have ended by frame n's time.
  int64_t EmulatorFrames(int64_t frame) const {
    return frame * PalCyclesPerSecond / (PalCyclesPerFrame * Fps);
  }
  // Samples before frame n's time.
  int64_t AudioFrames(int64_t frame) const { return frame * SampleRate / Fps; }
  // Frames whose time lies before `seconds`.
  int64_t FramesBefore(double seconds) const {
    int64_t frames = static_cast<int64_t>(seconds * static_cast<double>(Fps));
    while (FrameSeconds(frames) < seconds) ++frames;
    while (frames > 0 && FrameSeconds(frames - 1) >= seconds) --frames;
    return frames;
  }
};

}  // namespace director
