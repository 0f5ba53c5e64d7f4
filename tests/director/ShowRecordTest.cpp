// The real show recorded to a video file, as a user records it: `c64show --record`, no display.
// Two recordings of the same build must show the same pictures and carry the same sound; a
// recording stopped with Ctrl-C must leave a whole, shorter file.
#include <gtest/gtest.h>
#include <opus/opus.h>
#include <signal.h>
#include <vpx/vpx_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "emulator/c64emu/Lockstep.h"
#include "platform/WindowMessages.h"
#include "recorder/readback/VideoFrames.h"
#include "recorder/readback/WebmFileReader.h"
#include "tests/support/ShowSession.h"

namespace {

constexpr int Fps = 60;
constexpr int Width = 320, Height = 240;
constexpr int SampleRate = 48000, OpusPacket = 960;

struct TRecording {
  WebmContents Contents;
  std::vector<uint64_t> FrameHashes;
  int Width = 0, Height = 0;
  double LoudestRms = 0;  // of the decoded sound's 20 ms packets
  std::string Error;
};

TRecording ReadRecording(const std::string& path) {
  TRecording recording;
  recording.Contents = readWebm(path);
  const WebmTrackInfo* video = recording.Contents.track("V_VP8");
  const WebmTrackInfo* audio = recording.Contents.track("A_OPUS");
  if (!recording.Contents.parsedToEnd || video == nullptr || audio == nullptr) {
    recording.Error = "not a whole recording with both tracks";
    return recording;
  }
  recorder::readback::DecodeVp8(
      *video,
      [&](int, const vpx_image& image) {
        recording.Width = static_cast<int>(image.d_w);
        recording.Height = static_cast<int>(image.d_h);
        recording.FrameHashes.push_back(recorder::readback::HashPicture(image));
      },
      recording.Error);
  int status = 0;
  OpusDecoder* decoder = opus_decoder_create(SampleRate, 2, &status);
  std::vector<opus_int16> pcm(5760 * 2);
  for (const WebmBlock& block : audio->blocks) {
    const int samples = opus_decode(decoder, block.data.data(), static_cast<opus_int32>(block.data.size()),
                                    pcm.data(), 5760, 0);
    double sum = 0;
    for (int i = 0; i < samples * 2; ++i) sum += double(pcm[i]) * pcm[i];
    if (samples > 0) recording.LoudestRms = std::max(recording.LoudestRms, std::sqrt(sum / (samples * 2)));
  }
  opus_decoder_destroy(decoder);
  return recording;
}

// The latest time reached on the progress line ("recording 12.3 / 95.0 s, ..."); 0 before the first.
double RecordedSeconds(const std::string& output) {
  const size_t at = output.rfind("recording ");
  return at == std::string::npos ? 0.0 : std::strtod(output.c_str() + at + 10, nullptr);
}

// Records with `arguments` in a session of its own and waits for the end; the recording's path.
std::string Record(e2e::TShowSession& session, const std::vector<std::string>& arguments) {
  const std::string folder = session.Root() + "/videos";
  std::filesystem::create_directories(folder);
  std::vector<std::string> all = {"--record", folder + "/show.webm", "--size",
                                  std::to_string(Width) + "x" + std::to_string(Height)};
  all.insert(all.end(), arguments.begin(), arguments.end());
  EXPECT_TRUE(session.StartShow(all));
  return folder + "/show.webm";
}

TEST(ShowRecordTest, TwoRecordingsOfTenSecondsShowTheSamePicturesAndCarryTheSong) {
  std::vector<TRecording> recordings;
  for (int run = 0; run < 2; ++run) {
    e2e::TShowSession session;
    const std::string path = Record(session, {"--seconds", "10"});
    ASSERT_EQ(session.WaitForExit(900), 0) << session.Output();
    EXPECT_EQ(session.Leftovers(session.ShowChildren()), std::vector<std::string>{}) << session.Output();
    recordings.push_back(ReadRecording(path));
    ASSERT_EQ(recordings.back().Error, "") << session.Output();
  }
  for (const TRecording& recording : recordings) {
    EXPECT_EQ(recording.Width, Width);
    EXPECT_EQ(recording.Height, Height);
    ASSERT_EQ(recording.FrameHashes.size(), 10u * Fps);
    const WebmTrackInfo* video = recording.Contents.track("V_VP8");
    for (size_t n = 0; n < video->blocks.size(); ++n)
      ASSERT_EQ(video->blocks[n].timeMs, static_cast<uint64_t>(std::lround(n * 1000.0 / Fps)))
          << "frame " << n;
    // Ten seconds of sound after the decoder's delay, in 20 ms packets; and the song is in it.
    const WebmTrackInfo* audio = recording.Contents.track("A_OPUS");
    const int64_t preSkip = static_cast<int64_t>(audio->codecDelayNs * SampleRate / 1'000'000'000);
    const int64_t samples = static_cast<int64_t>(audio->blocks.size()) * OpusPacket - preSkip;
    EXPECT_GE(samples, 10 * SampleRate);
    EXPECT_LT(samples, 10 * SampleRate + OpusPacket);
    EXPECT_GT(recording.LoudestRms, 500.0);
  }
  int differing = 0, firstDiffering = -1;
  for (size_t n = 0; n < recordings[0].FrameHashes.size(); ++n) {
    if (recordings[0].FrameHashes[n] == recordings[1].FrameHashes[n]) continue;
    if (differing++ == 0) firstDiffering = static_cast<int>(n);
  }
  EXPECT_EQ(differing, 0) << "first differing frame " << firstDiffering;
  // The pictures change: the show moves and the C64 boots.
  EXPECT_NE(recordings[0].FrameHashes.front(), recordings[0].FrameHashes.back());
  const auto& audio0 = recordings[0].Contents.track("A_OPUS")->blocks;
  const auto& audio1 = recordings[1].Contents.track("A_OPUS")->blocks;
  ASSERT_EQ(audio0.size(), audio1.size());
  for (size_t k = 0; k < audio0.size(); ++k)
    ASSERT_EQ(audio0[k].data, audio1[k].data) << "sound packet " << k;
}

// Ctrl-C (SIGINT) and SIGTERM while recording: the frames so far become a whole, shorter file.
TEST(ShowRecordTest, AQuitSignalLeavesAShorterPlayableRecording) {
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
    e2e::TShowSession session;
    const std::string path = Record(session, {"--seconds", "120"});
    // Two seconds recorded, as its progress line says.
    ASSERT_TRUE(e2e::WaitFor(600, [&] { return RecordedSeconds(session.Output()) >= 2.0; }))
        << session.Output();
    session.SendSignal(signal);
    ASSERT_EQ(session.WaitForExit(120), 0) << session.Output();
    EXPECT_EQ(session.Leftovers(session.ShowChildren()), std::vector<std::string>{}) << session.Output();
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
      files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"show.webm"});
    const TRecording recording = ReadRecording(path);
    ASSERT_EQ(recording.Error, "");
    EXPECT_GE(recording.FrameHashes.size(), 2u * Fps);
    EXPECT_LT(recording.FrameHashes.size(), 120u * Fps);
    EXPECT_NE(session.Output().find("(stopped early)"), std::string::npos) << session.Output();
  }
}

// A recording killed outright (SIGKILL) cannot clean up: its partial file and temporary folder
// stay until the next recording, which removes them once the killed process is gone.
TEST(ShowRecordTest, WhatAKilledRecordingLeftIsRemovedByTheNext) {
  namespace fs = std::filesystem;
  e2e::TShowSession session;
  const std::string path = Record(session, {"--seconds", "120"});
  ASSERT_TRUE(e2e::WaitFor(600, [&] { return RecordedSeconds(session.Output()) >= 0.5; })) << session.Output();
  const std::vector<pid_t> children = session.ShowChildren();
  session.SendSignal(SIGKILL);
  ASSERT_NE(session.WaitForExit(60), -1);
  // The emulator follows its parent.
  ASSERT_TRUE(e2e::WaitFor(30, [&] {
    for (pid_t child : children)
      if (kill(child, 0) == 0) return false;
    return true;
  }));
  auto files = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
      names.push_back(entry.path().filename().string());
    return names;
  };
  ASSERT_EQ(files().size(), 1u) << e2e::Joined(files());
  EXPECT_NE(files()[0].find(".show.webm.partial-"), std::string::npos) << files()[0];
  const std::vector<std::string> left = session.Leftovers({});
  ASSERT_FALSE(left.empty());  // the temporary folder with the emulator and its files

  ASSERT_TRUE(session.StartShow({"--record", path, "--size", "320x240", "--seconds", "0.5"}));
  ASSERT_EQ(session.WaitForExit(300), 0) << session.Output();
  EXPECT_EQ(files(), std::vector<std::string>{"show.webm"});
  EXPECT_EQ(session.Leftovers(children), std::vector<std::string>{}) << session.Output();
}

// Another process of the same user posts steps and keys to the recording's emulator and
// answers in its name: nothing of it reaches the recording, which says it was meddled with
// instead of ending as a success.
TEST(ShowRecordTest, AnotherProcessCannotSteerTheRecording) {
  std::vector<TRecording> recordings;
  for (bool meddled : {false, true}) {
    SCOPED_TRACE(meddled ? "meddled with" : "alone");
    e2e::TShowSession session;
    const std::string path = Record(session, {"--seconds", "6"});
    ::setenv("C64SHOW_RUNTIME_DIR", (session.Root() + "/run").c_str(), 1);
    int posted = 0;
    ASSERT_TRUE(e2e::WaitFor(600, [&] {
      if (meddled) {
        if (platform::HWND emulator = platform::FindWindowA("Frodo")) {
          posted += platform::PostMessageA(emulator, c64emu::LockstepStepMessage, 7, 0);
          posted += platform::PostMessageA(emulator, platform::WM_KEYDOWN, 'A', 0);
        }
        if (platform::HWND show = platform::FindWindowA("c64show-lockstep"))
          posted += platform::PostMessageA(show, c64emu::LockstepDoneMessage, 100000, 0);
      }
      return session.WaitForExit(0) != -1;
    }));
    ::unsetenv("C64SHOW_RUNTIME_DIR");
    if (meddled) {
      ASSERT_GT(posted, 0);
      EXPECT_EQ(session.WaitForExit(0), 1) << session.Output();
      EXPECT_NE(session.Output().find("messages to the recording's emulator; they were refused"), std::string::npos)
          << session.Output();
    } else {
      ASSERT_EQ(session.WaitForExit(0), 0) << session.Output();
    }
    recordings.push_back(ReadRecording(path));
    ASSERT_EQ(recordings.back().Error, "") << session.Output();
  }
  ASSERT_EQ(recordings[0].FrameHashes.size(), 6u * Fps);
  EXPECT_EQ(recordings[1].FrameHashes, recordings[0].FrameHashes);
}

// What a recording cannot use is refused before anything starts, with the option named.
TEST(ShowRecordTest, RecordingOptionsItCannotUseAreRefused) {
  struct Case {
    std::vector<std::string> Arguments;
    const char* Message;
  };
  const Case cases[] = {
      {{"--record"}, "--record needs a file name"},
      {{"--record", "x.webm", "--fps", "0"}, "--fps needs a whole number from 1 to 240"},
      {{"--record", "x.webm", "--fps", "241"}, "--fps needs"},
      {{"--record", "x.webm", "--fps", "6O"}, "--fps needs"},
      {{"--record", "x.webm", "--seconds", "-3"}, "--seconds needs a number of seconds above 0"},
      {{"--record", "x.webm", "--seconds", "ten"}, "--seconds needs"},
      {{"--fps", "30"}, "--fps belongs to --record"},
      {{"--seconds", "5"}, "--seconds belongs to --record"},
      // Sizes past what a frame's buffers and the OpenGL device take, before anything starts.
      {{"--record", "x.webm", "--size", "16384x16384"}, "--size needs WxH, each from 64 to 8192"},
      {{"--record", "x.webm", "--size", "16383x12287"}, "--size needs WxH, each from 64 to 8192"},
      {{"--record", "x.webm", "--size", "8193x600"}, "--size needs"},
      {{"--size", "640x8193"}, "--size needs"},
      // A target that cannot become the recording.
      {{"--record", "/tmp"}, "cannot record to /tmp: /tmp is a folder"},
      {{"--record", "/tmp/"}, "is a folder"},
      {{"--record", "/no/such/folder/x.webm"}, "there is no folder /no/such/folder"},
  };
  for (const Case& c : cases) {
    e2e::TShowSession session;
    ASSERT_TRUE(session.StartShow(c.Arguments));
    EXPECT_EQ(session.WaitForExit(10), 2) << c.Message;
    EXPECT_NE(session.Output().find(c.Message), std::string::npos) << session.Output();
  }
}

}  // namespace
