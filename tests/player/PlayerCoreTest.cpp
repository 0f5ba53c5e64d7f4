// The player core: construction figures, tick length, buffer filling, click removal, the 16-bit
// conversion, and the audio thread on the WAV and silent devices.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/AudioOutput.h"
#include "platform/TempPath.h"
#include "player/VexoXM.h"
#include "player/testsong/DenseSong.h"

TEST(PlayerCoreTest, RateDependentFigures) {
  struct Case {
    int32_t Rate;
    int32_t SampleRate;
    int32_t RampLength;
    int32_t ClickDecay;
  };
  // The expected lengths match rate * 128 / 44100 truncated, and the decay is twice that but never
  // below 2: 48000 gives 139 and 278, while 344 gives 0 and 2. A rate of 0 stands for 44100.
  const Case cases[] = {
      {0, 44100, 128, 256}, {48000, 48000, 139, 278}, {22050, 22050, 64, 128},
      {344, 344, 0, 2},     {100, 100, 0, 2},
  };
  for (const Case& c : cases) {
    TVexoXM player(c.Rate, 64, true);
    EXPECT_EQ(player.SampleRate, c.SampleRate) << c.Rate;
    EXPECT_EQ(player.Module->SampleRate, c.SampleRate) << c.Rate;
    EXPECT_EQ(player.Module->RampLength, c.RampLength) << c.Rate;
    EXPECT_EQ(player.ClickDecay, c.ClickDecay) << c.Rate;
    EXPECT_EQ(player.InterpolationMode, 3);
    EXPECT_EQ(player.Clipping, 1);
  }
  TVexoXM mono(44100, 100, false);
  EXPECT_EQ(mono.OutputChannels, 1);
  // 100 frames of one 16-bit channel take 200 bytes.
  EXPECT_EQ(mono.BufferBytes, 200);
}

TEST(PlayerCoreTest, TickLengthFollowsTheTempo) {
  TVexoXM player(44100, 64, true);
  // The lengths match rate * 5 / 2 / tempo truncated: 110250 / 125 = 882, 110250 / 255 = 432 and
  // 110250 / 32 = 3445. Tempo 0 counts as 125.
  const std::pair<uint8_t, int32_t> cases[] = {{125, 882}, {255, 432}, {0, 882}, {32, 3445}};
  for (const auto& [tempo, frames] : cases) {
    player.Module->Tempo = tempo;
    player.UpdateTickLength();
    EXPECT_EQ(player.TickLength, frames) << int(tempo);
    EXPECT_EQ(player.TickFramesLeft, frames);
    EXPECT_EQ(player.Module->SamplesPerTick, frames);
  }
  // The last tempo in the table was valid, so UpdateTickLength must have left it as it was.
  EXPECT_EQ(player.Module->Tempo, 32);
  player.Module->Tempo = 0;
  player.UpdateTickLength();
  EXPECT_EQ(player.Module->Tempo, 125) << "a tempo of 0 is replaced in the module";
}

TEST(PlayerCoreTest, TicksCarryOverFromBufferToBuffer) {
  TVexoXM player(44100, 1000, true);
  player.Rewind();
  EXPECT_EQ(player.TickFramesLeft, 0) << "the first fill begins with a tick";
  std::vector<int16_t> out(2000);
  player.FillBuffer(out.data());
  // The first buffer takes one tick of 882 frames and 118 of the second, which leaves 764. After
  // the next 1000 frames the third tick is under way with 646 left.
  EXPECT_EQ(player.TickFramesLeft, 2 * 882 - 1000);
  player.FillBuffer(out.data());
  EXPECT_EQ(player.TickFramesLeft, 3 * 882 - 2000);
}

TEST(PlayerCoreTest, TinyRatesStillMakeProgress) {
  TVexoXM player(50, 16, false);
  player.Rewind();
  std::vector<int16_t> out(16);
  player.FillBuffer(out.data());
  // With a tick of one frame, the 16 frames above cross a tick border at each step. A length of 0
  // would give the fill nothing to count down.
  EXPECT_EQ(player.TickLength, 1);
}

TEST(PlayerCoreTest, ClickRemovalDecaysAndSettlesBelowTheDecay) {
  TVexoXM player(44100, 1000, true);
  // With no channels to mix, the buffer receives nothing but the click removal offsets.
  player.Module->ChannelCount = 0;
  player.Module->ClickRemovalLeft = 1000;
  player.Module->ClickRemovalRight = -1000;
  // The frames of a tick are supplied by hand, because RenderChunk is called directly here and not
  // through FillBuffer.
  player.TickFramesLeft = 1000;
  std::memset(player.MixBuffer, 0, sizeof(int32_t) * 2000);
  EXPECT_EQ(player.RenderChunk(0, 1000), 1000);
  // A frame gets the offset before it decays. The decay is 256, so 1000 loses 1000 / 256 = 3 and
  // the next frames get 997 and 994.
  EXPECT_EQ(player.MixBuffer[0], 1000);
  EXPECT_EQ(player.MixBuffer[1], -1000);
  EXPECT_EQ(player.MixBuffer[2], 997);
  EXPECT_EQ(player.MixBuffer[4], 994);
  EXPECT_EQ(player.MixBuffer[5], -994);
  // Once the offset is below 256, the truncated quotient is 0 and it stays at 255. The negative
  // side mirrors this because division truncates towards zero.
  EXPECT_EQ(player.Module->ClickRemovalLeft, 255);
  EXPECT_EQ(player.Module->ClickRemovalRight, -255);
  EXPECT_EQ(player.MixBuffer[2 * 999], 255);
  EXPECT_EQ(player.TickFramesLeft, 0);

  // Mono output decays the left offset alone.
  TVexoXM mono(44100, 10, false);
  mono.Module->ClickRemovalLeft = 512;
  std::memset(mono.MixBuffer, 0, sizeof(int32_t) * 10);
  // Start frame 2, three frames: they get 512, 510 and 509, and 508 is kept for the next call.
  // Frames 1 and 5 border the range and must stay 0.
  mono.ApplyClickRemoval(2, 3);
  EXPECT_EQ(mono.MixBuffer[1], 0);
  EXPECT_EQ(mono.MixBuffer[2], 512);
  EXPECT_EQ(mono.MixBuffer[3], 510);
  EXPECT_EQ(mono.MixBuffer[5], 0);
  EXPECT_EQ(mono.Module->ClickRemovalLeft, 508);
}

TEST(PlayerCoreTest, RenderChunkStopsAtTheBufferEnd) {
  TVexoXM player(44100, 100, true);
  player.TickFramesLeft = 500;
  // 60 + 500 would run past the 100 frames of the buffer, so 40 are rendered, and the tick is
  // charged for those 40 alone. A start at or beyond the end gives 0.
  EXPECT_EQ(player.RenderChunk(60, 500), 40);
  EXPECT_EQ(player.TickFramesLeft, 460);
  EXPECT_EQ(player.RenderChunk(100, 5), 0);
  EXPECT_EQ(player.RenderChunk(150, 5), 0);
}

TEST(PlayerCoreTest, ConversionTo16Bits) {
  struct Case {
    int32_t Mix;
    bool Clipping;
    int16_t Expected;
  };
  // 2048 mix units make one 16-bit step, and the division truncates towards zero, so -2047 gives 0
  // and -2048 gives -1. Without clipping the low 16 bits are kept: 32768 turns into -32768 and
  // -32769 into 32767.
  const Case cases[] = {
      {2048 * 40000, true, 32767},
      {-2048 * 40000, true, -32768},
      {-2047, true, 0},
      {-2048, true, -1},
      {2048 * 100 + 5, true, 100},
      {2048 * 32768, false, -32768},
      {-2048 * 32769, false, 32767},
      {2048 * 1234, false, 1234},
  };
  for (const Case& c : cases) EXPECT_EQ(TVexoXM::ConvertSample(c.Mix, c.Clipping), c.Expected) << c.Mix;

  TVexoXM player(44100, 2, true);
  player.Clipping = 0;
  const int32_t mix[4] = {2048 * 32768, -2047, 4096, -2048 * 40000};
  std::memcpy(player.MixBuffer, mix, sizeof mix);
  int16_t out[4];
  player.ConvertMixBuffer(out, 2);
  EXPECT_EQ(out[0], -32768);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[2], 2);
  // -40000 does not fit 16 bits and wraps to 25536, as clipping is off.
  EXPECT_EQ(out[3], static_cast<int16_t>(-40000));
}

TEST(PlayerCoreTest, WholeBufferConversionMatchesValueByValue) {
  // Enough values for the four-at-a-time path and its tail, across every boundary.
  const int32_t values[] = {0,
                            1,
                            -1,
                            2047,
                            -2047,
                            2048,
                            -2048,
                            -2049,
                            2048 * 32767,
                            2048 * 32767 + 2047,
                            2048 * 32768,
                            -2048 * 32768,
                            -2048 * 32768 - 1,
                            -2048 * 32769,
                            INT32_MAX,
                            INT32_MIN,
                            123456789,
                            -123456789,
                            4095};
  // The output is mono, so frames and values are the same count: 19 = 4 * 4 + 3, which leaves
  // three values for the tail.
  constexpr int32_t frames = sizeof values / sizeof values[0];
  for (uint8_t clipping : {0, 1}) {
    TVexoXM player(44100, frames, false);
    player.Clipping = clipping;
    std::memcpy(player.MixBuffer, values, sizeof values);
    int16_t out[frames];
    player.ConvertMixBuffer(out, frames);
    for (int32_t i = 0; i < frames; ++i)
      EXPECT_EQ(out[i], TVexoXM::ConvertSample(values[i], clipping))
          << values[i] << " clipping " << int(clipping);
  }
}

TEST(PlayerCoreTest, PlayWithoutAModuleReturnsFalseAndDestroyStillReturns) {
  const std::string path = platform::TempPath() + "unplayed.wav";
  {
    // The inner block destroys the player before the file is read, so the device has been closed
    // by then.
    TVexoXM player(44100, 2048, true, platform::OpenWavAudioOutput(path, 44100, 2));
    EXPECT_FALSE(player.Play());
    EXPECT_FALSE(player.ThreadHandle.joinable());
  }
  // Opening at the end makes tellg return the file size; 44 bytes are a WAV header with no samples
  // after it.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  EXPECT_EQ(static_cast<long>(in.tellg()), 44) << "nothing was ever queued";
}

TEST(PlayerCoreTest, ClickRemovalDecayMatchesPlainDivisionAtAnyRate) {
  // The decay runs through a multiplication; it must agree with truncating division for every
  // divisor the rates give and for offsets of any size and sign.
  const int32_t offsets[] = {
      INT32_MIN, INT32_MIN + 1, -1000000007, -65536, -257,  -256,    -255,     -3, -1, 1,
      2,         255,           256,         257,    99999, 1 << 30, INT32_MAX};
  // 100 and 345 both give the smallest divisor, 2, while 192000 gives 1114.
  for (int32_t rate : {100, 345, 8000, 22050, 44100, 48000, 96000, 192000}) {
    TVexoXM player(rate, 64, true);
    for (int32_t offset : offsets) {
      player.Module->ClickRemovalLeft = offset;
      // A third of the offset on the right makes the sides differ, so a swap or a copy of the left
      // side shows up.
      player.Module->ClickRemovalRight = offset / 3;
      std::memset(player.MixBuffer, 0, sizeof(int32_t) * 128);
      player.ApplyClickRemoval(0, 64);
      int32_t left = offset, right = offset / 3;
      for (int32_t n = 0; n < 64; ++n) {
        ASSERT_EQ(player.MixBuffer[2 * n], left) << rate << " " << offset << " frame " << n;
        ASSERT_EQ(player.MixBuffer[2 * n + 1], right) << rate << " " << offset << " frame " << n;
        // This is the plain form of the decay. It runs after the comparison, since a frame
        // receives the offset from before its own decay.
        left -= left / player.ClickDecay;
        right -= right / player.ClickDecay;
      }
      EXPECT_EQ(player.Module->ClickRemovalLeft, left);
      EXPECT_EQ(player.Module->ClickRemovalRight, right);
    }
  }
}

namespace {

// The dense song rendered for the given number of buffers in one interpolation mode.
std::vector<int16_t> RenderDenseSong(uint8_t interpolation, bool stereo, int buffers) {
  const std::vector<uint8_t> song = densesong::BuildXMFile(12, 2);
  TVexoXM player(44100, 1000, stereo);
  player.InterpolationMode = interpolation;
  // ASSERT_TRUE cannot be used here, because fatal assertions need a function that returns void.
  EXPECT_TRUE(player.Module->LoadFromMemory(song.data(), song.size()));
  player.Rewind();
  std::vector<int16_t> out(static_cast<size_t>(buffers) * 1000 * player.OutputChannels);
  for (int b = 0; b < buffers; ++b)
    player.FillBuffer(out.data() + static_cast<size_t>(b) * 1000 * player.OutputChannels);
  return out;
}

}  // namespace

TEST(PlayerCoreTest, RenderingIsDeterministicAndAudible) {
  for (uint8_t mode = 0; mode < 4; ++mode) {
    for (bool stereo : {false, true}) {
      // Both renderings build a new player, so a result that depended on uninitialised memory or
      // on earlier state could differ between them.
      const auto first = RenderDenseSong(mode, stereo, 40);
      const auto second = RenderDenseSong(mode, stereo, 40);
      EXPECT_EQ(first, second) << "mode " << int(mode);
      size_t loud = 0;
      for (int16_t v : first) loud += v > 1000 || v < -1000;
      // Two silent renderings would also be equal. Asking for more than a quarter of the values
      // beyond 1000 in size rules that out.
      EXPECT_GT(loud, first.size() / 4) << "mode " << int(mode);
    }
  }
}
