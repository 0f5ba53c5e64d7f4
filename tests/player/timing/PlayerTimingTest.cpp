// What depends on the clock: the silent and SDL devices finish buffers at the real-time rate,
// and the audio thread refills them as they come back. Bounds hold on a busy machine: waits
// have deadlines of seconds, and upper bounds follow from the time that really passed.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/AudioOutput.h"
#include "platform/TempPath.h"
#include "player/VexoXM.h"

using namespace std::chrono_literals;

namespace {

// Polls until the buffer is done or the time is up.
bool WaitDone(platform::AudioOutput& out, platform::AudioBuffer& buffer, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!out.IsDone(buffer)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// Forwards to another device and counts the buffers queued.
class CountingOutput final : public platform::AudioOutput {
 public:
  explicit CountingOutput(std::unique_ptr<platform::AudioOutput> inner)
      : AudioOutput(inner->SampleRate(), inner->Channels()), Inner(std::move(inner)) {}
  platform::AudioResult Write(platform::AudioBuffer& buffer) override {
    ++Writes;
    return Inner->Write(buffer);
  }
  bool IsDone(platform::AudioBuffer& buffer) override { return Inner->IsDone(buffer); }
  void Reset() override { Inner->Reset(); }
  const char* Kind() const override { return Inner->Kind(); }
  std::atomic<int> Writes{0};

 private:
  std::unique_ptr<platform::AudioOutput> Inner;
};

// Polls until the device has taken at least `count` buffers or the time is up.
bool WaitWrites(const CountingOutput& device, int count, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (device.Writes < count) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

}  // namespace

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
  // Unless this thread was kept waiting for most of the first buffer's 0.2 s.
  if (std::chrono::steady_clock::now() - start < 150ms) {
    EXPECT_FALSE(out->IsDone(a));
    EXPECT_EQ(out->Release(a), platform::AudioResult::StillPlaying);
  }

  ASSERT_TRUE(WaitDone(*out, a, 5s));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 190ms);
  ASSERT_TRUE(WaitDone(*out, b, 5s));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 390ms);
  EXPECT_EQ(out->Release(b), platform::AudioResult::Ok);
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

// A second of sound is still playing right after it was queued.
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

TEST(PlayerCoreTest, AudioThreadRefillsBuffersInRotation) {
  // An empty song marked playable renders silence; the WAV device finishes every buffer at
  // once, so each pass of the thread refills all four.
  const std::string path = platform::TempPath() + "thread.wav";
  {
    auto counting = std::make_unique<CountingOutput>(platform::OpenWavAudioOutput(path, 44100, 2));
    CountingOutput* device = counting.get();
    TVexoXM player(44100, 256, true, std::move(counting));
    player.Module->Playable = 1;
    ASSERT_TRUE(player.Play());
    EXPECT_TRUE(WaitWrites(*device, 8, 10s));  // two passes
  }
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const long bytes = static_cast<long>(in.tellg()) - 44;
  EXPECT_GE(bytes, 8 * 256 * 4);
  EXPECT_EQ(bytes % (256 * 4), 0) << "whole buffers only";
}

TEST(PlayerCoreTest, SilentDeviceFinishesBuffersInRealTime) {
  // Buffers of 0.1 s: after the first four, the silent device hands one back every 0.1 s,
  // where a device that finishes at once would take four every 50 ms pass.
  auto counting = std::make_unique<CountingOutput>(platform::OpenSilentAudioOutput(44100, 2));
  CountingOutput* device = counting.get();
  TVexoXM player(44100, 4410, true, std::move(counting));
  player.Module->Playable = 1;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(player.Play());
  ASSERT_TRUE(WaitWrites(*device, 5, 10s));  // the first four and one handed back
  EXPECT_GE(std::chrono::steady_clock::now() - start, 95ms);
  std::this_thread::sleep_for(500ms);
  const int writes = device->Writes;
  const auto tenths = (std::chrono::steady_clock::now() - start) / 100ms;
  EXPECT_LE(writes, 4 + tenths + 1);  // never faster than real time
}
