// The recording's frame loop: the show drawn offscreen frame by frame at exact times, the
// emulator stepped and the song rendered to each frame's time, all written into a WebM file.
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "director/RecordProgress.h"
#include "director/RecordTimeline.h"
#include "director/Unit3.h"
#include "player/SongTimeline.h"
#include "player/VexoXM.h"
#include "player/VexoXMPlayer.h"

#if C64SHOW_RECORDER
#include "recorder/ThreadedRecorder.h"
#endif

namespace {

// How long a recording runs on after the shot that hands the C64 over to the viewer.
constexpr double AfterHandOverSeconds = 5.0;
// A song that never reaches the hand-over is recorded for at most this long.
constexpr double LongestDefaultSeconds = 600.0;

}  // namespace

double TDataModule3::RecordingSeconds() {
  if (FOptions.RecordSeconds > 0) return FOptions.RecordSeconds;
  if (!FMusicLoaded) return LongestDefaultSeconds;
  const TVexoXMTimeline song = BuildSongTimeline(*MusicPlayer->Module, MusicPlayer->SampleRate);
  for (const TVexoXMTimelineRow& row : song.Rows)
    if (row.Order == director::order::HandOver) return row.Seconds + AfterHandOverSeconds;
  return std::min(song.TotalSeconds, LongestDefaultSeconds);
}

#if C64SHOW_RECORDER

void TDataModule3::RunRecordedFrames() {
  const director::TRecordTimeline timeline{FOptions.RecordFps};
  const double seconds = RecordingSeconds();
  const int64_t frameCount = std::max<int64_t>(1, timeline.FramesBefore(seconds));
  const int width = GLFullScreenViewer1->DrawnWidth(), height = GLFullScreenViewer1->DrawnHeight();

  // Encoding runs on its own thread while the next frame is drawn.
  const int64_t mostSamples = director::TRecordTimeline::SampleRate / FOptions.RecordFps + 1;
  recorder::ThreadedRecorder video;
  if (!video.open(FOptions.RecordPath, {width, height, FOptions.RecordFps, 2},
                  static_cast<size_t>(mostSamples)))
    throw std::runtime_error("Cannot record to " + FOptions.RecordPath + ": " + video.error());
  if (FMusicLoaded) MusicPlayer->Rewind();
  // Every frame is due at its own time, however close the next one follows.
  GLCadencer1->MinDeltaTime = 0;

  std::vector<uint8_t> picture;
  std::vector<int16_t> sound(static_cast<size_t>(mostSamples) * 2);
  int64_t samples = 0;
  director::TRecordProgress progress(stderr, timeline.FrameSeconds(frameCount), FOptions.RecordFps);
  auto cancelled = [] { return TApplication::QuitSignalled(); };
  int64_t frame = 0;
  for (; frame < frameCount && !TApplication::QuitSignalled(); ++frame) {
    // The C64 as it stands at this frame's time; keys posted by earlier frames are in.
    if (!FLockstep.RunTo(EmulatorWindow, EmulatorProcess, timeline.EmulatorFrames(frame), cancelled)) {
      if (TApplication::QuitSignalled()) break;
      throw std::runtime_error("The C64 emulator ended during the recording.");
    }
    // The song has been rendered up to this time, so the shots cut where the music is.
    GLCadencer1->ProgressAt(timeline.FrameSeconds(frame));
    // The C64 runs on to the next frame's time while this one is drawn: the keys this frame
    // posted are in before those frames, and nothing reads the shared block until then.
    if (!FLockstep.Ask(EmulatorWindow, timeline.EmulatorFrames(frame + 1))) {
      if (TApplication::QuitSignalled()) break;
      throw std::runtime_error("The C64 emulator ended during the recording.");
    }
    GLFullScreenViewer1->RenderToBuffer();
    GLFullScreenViewer1->ReadPixels(picture);
    // The sound of this frame's span.
    const auto spanSamples = static_cast<int32_t>(timeline.AudioFrames(frame + 1) - samples);
    for (int32_t done = 0; done < spanSamples;) {
      const int32_t count = std::min(spanSamples - done, MusicPlayer->BufferFrames);
      if (FMusicLoaded)
        MusicPlayer->RenderFrames(sound.data() + static_cast<size_t>(done) * 2, count);
      else
        std::fill_n(sound.begin() + static_cast<ptrdiff_t>(done) * 2, count * 2, int16_t{0});
      done += count;
    }
    samples += spanSamples;
    if (!video.addFrame(picture.data(), width * 4, 4, sound.data(), static_cast<size_t>(spanSamples)))
      throw std::runtime_error("Cannot record to " + FOptions.RecordPath + ": " + video.error());
    FStats.FrameShown(director::SteadySeconds(), FSong.Order());
    progress.Frame(timeline.FrameSeconds(frame + 1), frame + 1);
  }
  progress.Finish(timeline.FrameSeconds(frame), frame);
  // Stopped early, the frames so far still make a whole, shorter file.
  if (!video.close())
    throw std::runtime_error("Cannot record to " + FOptions.RecordPath + ": " + video.error());
  std::fprintf(stderr, "%s: %lld frames, %.2f s%s\n", FOptions.RecordPath.c_str(),
               static_cast<long long>(frame), timeline.FrameSeconds(frame),
               frame < frameCount ? " (stopped early)" : "");
  // The refused messages changed nothing, but whatever sent them meant to: that is no success.
  if (const int64_t refused = FLockstep.Refused(); refused > 0)
    throw std::runtime_error("Another process sent " + std::to_string(refused) +
                             " messages to the recording's emulator; they were refused, and " +
                             FOptions.RecordPath + " holds the show as it runs alone.");
}

#else

void TDataModule3::RunRecordedFrames() {
  throw std::runtime_error("This c64show was built without its recorder (libvpx and libopus).");
}

#endif
