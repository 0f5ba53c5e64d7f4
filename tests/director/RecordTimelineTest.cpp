#include "director/RecordTimeline.h"

#include <gtest/gtest.h>

namespace {

// Where frame n of a recording meets the emulator (PAL: 985248 / 19656 = 50.1246 frames a
// second) and the sound (48 kHz), at rates that divide a second evenly and ones that do not.
TEST(RecordTimeline, FramesMeetTheEmulatorAndTheSoundWithoutDrift) {
  struct Case {
    int64_t Fps, Frame, EmulatorFrames, AudioFrames;
  };
  const Case cases[] = {
      {60, 0, 0, 0},       {60, 1, 0, 800},
      {60, 60, 50, 48000}, {60, 3600, 3007, 2880000},  // a minute: 60 x 50.1246 = 3007.5 frames have ended
      {50, 50, 50, 48000}, {7, 1, 7, 6857},
      {7, 7, 50, 48000},   {240, 216000, 45112, 43200000},  // 15 minutes at 240 frames a second
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Fps << " fps, frame " << c.Frame);
    const director::TRecordTimeline timeline{c.Fps};
    EXPECT_EQ(timeline.EmulatorFrames(c.Frame), c.EmulatorFrames);
    EXPECT_EQ(timeline.AudioFrames(c.Frame), c.AudioFrames);
  }
}

// The frames a recording of S seconds has: every frame whose time lies before S, also where
// S * fps is not a whole number or lands just beside one in floating point.
TEST(RecordTimeline, ARecordingHoldsTheFramesBeforeItsEnd) {
  struct Case {
    int64_t Fps;
    double Seconds;
    int64_t Frames;
  };
  const Case cases[] = {{60, 10, 600}, {60, 0.5, 30}, {60, 0.001, 1},  {30, 122.25, 3668},
                        {7, 10, 70},   {60, 0.3, 18}, {24, 1.0 / 3, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Fps << " fps, " << c.Seconds << " s");
    const director::TRecordTimeline timeline{c.Fps};
    const int64_t frames = timeline.FramesBefore(c.Seconds);
    EXPECT_EQ(frames, c.Frames);
    EXPECT_LT(timeline.FrameSeconds(frames - 1), c.Seconds);
    EXPECT_GE(timeline.FrameSeconds(frames), c.Seconds);
  }
}

}  // namespace
