// The output back ends that run on any machine: the WAV writer and device, the silent device,
// and the SDL back end on SDL's dummy driver (no sound hardware involved).
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/AudioOutput.h"
#include "platform/TempPath.h"
#include "platform/WavWriter.h"

using namespace std::chrono_literals;

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

uint32_t LE32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t LE16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

// Polls until the buffer is done or the time is up.
bool WaitDone(platform::AudioOutput& out, platform::AudioBuffer& buffer, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!out.IsDone(buffer)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

}  // namespace

TEST(WavWriterTest, HeaderDescribesTheDataWritten) {
  const std::string path = platform::TempPath() + "writer.wav";
  platform::WavWriter writer;
  ASSERT_TRUE(writer.Open(path, 48000, 2));
  const int16_t values[] = {1, -2, 32767, -32768};
  ASSERT_TRUE(writer.Write(values, 4));
  ASSERT_TRUE(writer.Close());

  const auto b = ReadFile(path);
  ASSERT_EQ(b.size(), 44u + 8u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(LE32(b, 4), 36u + 8u);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(LE16(b, 20), 1);       // PCM
  EXPECT_EQ(LE16(b, 22), 2);       // channels
  EXPECT_EQ(LE32(b, 24), 48000u);  // rate
  EXPECT_EQ(LE32(b, 28), 48000u * 4);
  EXPECT_EQ(LE16(b, 32), 4);   // block align
  EXPECT_EQ(LE16(b, 34), 16);  // bits
  EXPECT_EQ(LE32(b, 40), 8u);
  EXPECT_EQ(static_cast<int16_t>(LE16(b, 44)), 1);
  EXPECT_EQ(static_cast<int16_t>(LE16(b, 46)), -2);
  EXPECT_EQ(static_cast<int16_t>(LE16(b, 48)), 32767);
  EXPECT_EQ(static_cast<int16_t>(LE16(b, 50)), -32768);
}

TEST(WavWriterTest, UnwritablePathFails) {
  platform::WavWriter writer;
  EXPECT_FALSE(writer.Open(platform::TempPath() + "no/such/dir/x.wav", 44100, 2));
  EXPECT_EQ(platform::OpenWavAudioOutput(platform::TempPath() + "no/such/dir/x.wav", 44100, 2), nullptr);
}

TEST(AudioOutputTest, WavDeviceAppendsBuffersInOrderAndFinishesThemAtOnce) {
  const std::string path = platform::TempPath() + "device.wav";
  {
    auto out = platform::OpenWavAudioOutput(path, 44100, 1);
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out->Kind(), "wav");
    int16_t first[2] = {10, 11}, second[2] = {20, 21};
    platform::AudioBuffer a, b;
    a.Data = first;
    a.Bytes = sizeof first;
    b.Data = second;
    b.Bytes = sizeof second;
    a.Done = false;
    ASSERT_EQ(out->Write(a), platform::AudioResult::Ok);
    b.Done = false;
    ASSERT_EQ(out->Write(b), platform::AudioResult::Ok);
    EXPECT_TRUE(out->IsDone(a));
    EXPECT_EQ(out->Release(b), platform::AudioResult::Ok);
  }
  const auto bytes = ReadFile(path);
  ASSERT_EQ(bytes.size(), 44u + 8u);
  EXPECT_EQ(LE32(bytes, 40), 8u);
  EXPECT_EQ(LE16(bytes, 44), 10);
  EXPECT_EQ(LE16(bytes, 50), 21);
}

TEST(AudioOutputTest, SilentDeviceFinishesBuffersAtTheRealTimeRate) {
  auto out = platform::OpenSilentAudioOutput(8000, 1);
  ASSERT_NE(out, nullptr);
  // Two buffers of 0.2 s each: the second one finishes after the first, 0.4 s from now.
  std::vector<int16_t> data(1600);
  platform::AudioBuffer a, b;
  a.Data = b.Data = data.data();
  a.Bytes = b.Bytes = static_cast<uint32_t>(data.size() * 2);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(out->Write(a), platform::AudioResult::Ok);
  ASSERT_EQ(out->Write(b), platform::AudioResult::Ok);
  EXPECT_FALSE(out->IsDone(a));
  EXPECT_EQ(out->Release(a), platform::AudioResult::StillPlaying);

  ASSERT_TRUE(WaitDone(*out, a, 5s));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 190ms);
  ASSERT_TRUE(WaitDone(*out, b, 5s));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 390ms);
  EXPECT_EQ(out->Release(b), platform::AudioResult::Ok);
}

TEST(AudioOutputTest, ResetFinishesEverythingQueued) {
  auto out = platform::OpenSilentAudioOutput(44100, 2);
  ASSERT_NE(out, nullptr);
  std::vector<int16_t> data(44100 * 2);
  platform::AudioBuffer a;
  a.Data = data.data();
  a.Bytes = static_cast<uint32_t>(data.size() * 2);
  ASSERT_EQ(out->Write(a), platform::AudioResult::Ok);
  EXPECT_FALSE(out->IsDone(a));
  out->Reset();
  EXPECT_TRUE(out->IsDone(a));
}

TEST(AudioOutputTest, BadFormatsOpenNothing) {
  EXPECT_EQ(platform::OpenSilentAudioOutput(0, 2), nullptr);
  EXPECT_EQ(platform::OpenSilentAudioOutput(44100, 3), nullptr);
  EXPECT_EQ(platform::OpenSdlAudioOutput(44100, 0), nullptr);
}

TEST(AudioOutputTest, SdlBackEndPlaysBuffersInOrderOnTheDummyDriver) {
  // The dummy driver consumes sound at the real-time rate without any hardware.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto out = platform::OpenSdlAudioOutput(22050, 2);
  unsetenv("SDL_AUDIODRIVER");
  if (!out) GTEST_SKIP() << "SDL has no dummy audio driver here: " << SDL_GetError();
  EXPECT_STREQ(out->Kind(), "sdl");
  std::vector<int16_t> data(2205 * 2);
  platform::AudioBuffer a, b;
  a.Data = b.Data = data.data();
  a.Bytes = b.Bytes = static_cast<uint32_t>(data.size() * 2);
  ASSERT_EQ(out->Write(a), platform::AudioResult::Ok);
  ASSERT_EQ(out->Write(b), platform::AudioResult::Ok);
  ASSERT_TRUE(WaitDone(*out, b, 5s));
  EXPECT_TRUE(out->IsDone(a));

  // Reset drops a queued buffer and marks it done.
  std::vector<int16_t> longData(22050 * 2 * 10);
  platform::AudioBuffer c;
  c.Data = longData.data();
  c.Bytes = static_cast<uint32_t>(longData.size() * 2);
  ASSERT_EQ(out->Write(c), platform::AudioResult::Ok);
  out->Reset();
  EXPECT_TRUE(out->IsDone(c));
}

TEST(AudioOutputTest, SilentDeviceTakesTheSameBuffersAgainAndAgain) {
  // Four buffers of 5 ms in rotation, far more often than the device's queue is long.
  auto out = platform::OpenSilentAudioOutput(8000, 1);
  ASSERT_NE(out, nullptr);
  std::vector<int16_t> data(40);
  platform::AudioBuffer buffers[4];
  for (auto& b : buffers) {
    b.Data = data.data();
    b.Bytes = static_cast<uint32_t>(data.size() * 2);
  }
  for (int n = 0; n < 100; ++n) {
    platform::AudioBuffer& b = buffers[n % 4];
    ASSERT_TRUE(WaitDone(*out, b, 2s)) << "write " << n;
    ASSERT_EQ(out->Release(b), platform::AudioResult::Ok);
    b.Done = false;
    ASSERT_EQ(out->Write(b), platform::AudioResult::Ok) << "write " << n;
  }
}
