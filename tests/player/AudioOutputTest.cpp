// The output back ends that run on any machine: the WAV writer and device, the silent device,
// and the SDL back end on SDL's dummy driver (no sound hardware involved).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/AudioOutput.h"
#include "platform/TempPath.h"
#include "platform/WavWriter.h"

namespace {

// A file that cannot be opened gives an empty vector, which the size checks in the tests then
// catch.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Lowest byte first: 80 BB 00 00 gives 0xBB80 = 48000. There is no bounds check, so callers assert
// the file's size beforehand.
uint32_t LE32(const std::vector<uint8_t>& b, size_t at) {
  // The top byte is widened to unsigned before the shift, since 0x80 or more shifted by 24 does
  // not fit a signed int.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t LE16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

}  // namespace

TEST(WavWriterTest, HeaderDescribesTheDataWritten) {
  const std::string path = platform::TempPath() + "writer.wav";
  platform::WavWriter writer;
  ASSERT_TRUE(writer.Open(path, 48000, 2));
  const int16_t values[] = {1, -2, 32767, -32768};
  // The count is in samples, not frames: 4 samples of 2 bytes are 8 bytes, or two stereo frames.
  ASSERT_TRUE(writer.Write(values, 4));
  ASSERT_TRUE(writer.Close());

  const auto b = ReadFile(path);
  ASSERT_EQ(b.size(), 44u + 8u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  // The RIFF size leaves out the first 8 bytes of the file: 52 - 8 = 44.
  EXPECT_EQ(LE32(b, 4), 36u + 8u);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(LE16(b, 20), 1);       // PCM
  EXPECT_EQ(LE16(b, 22), 2);       // channels
  EXPECT_EQ(LE32(b, 24), 48000u);  // rate
  // Bytes per second: 48000 frames of 2 channels with 2 bytes each.
  EXPECT_EQ(LE32(b, 28), 48000u * 4);
  EXPECT_EQ(LE16(b, 32), 4);   // block align
  EXPECT_EQ(LE16(b, 34), 16);  // bits
  EXPECT_EQ(LE32(b, 40), 8u);
  // Samples start at byte 44, right after the header. The cast turns the unsigned word back into a
  // signed sample, so 0xFFFE reads as -2.
  EXPECT_EQ(static_cast<int16_t>(LE16(b, 44)), 1);
  EXPECT_EQ(static_cast<int16_t>(LE16(b, 46)), -2);
  EXPECT_EQ(static_cast<int16_t>(LE16(b, 48)), 32767);
  EXPECT_EQ(static_cast<int16_t>(LE16(b, 50)), -32768);
}

TEST(WavWriterTest, UnwritablePathFails) {
  platform::WavWriter writer;
  // The temporary directory exists but "no/such/dir" does not, and the writer must not create it.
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
    // Cleared first, so that a finished buffer can only be the work of Write.
    a.Done = false;
    ASSERT_EQ(out->Write(a), platform::AudioResult::Ok);
    b.Done = false;
    ASSERT_EQ(out->Write(b), platform::AudioResult::Ok);
    EXPECT_TRUE(out->IsDone(a));
    EXPECT_EQ(out->Release(b), platform::AudioResult::Ok);
  }
  // The scope above has destroyed the device by now, so the file is read only once it is finished.
  const auto bytes = ReadFile(path);
  ASSERT_EQ(bytes.size(), 44u + 8u);
  EXPECT_EQ(LE32(bytes, 40), 8u);
  EXPECT_EQ(LE16(bytes, 44), 10);
  // Byte 50 is the fourth sample, 44 + 3 * 2, and so the last one of the second buffer.
  EXPECT_EQ(LE16(bytes, 50), 21);
}

TEST(AudioOutputTest, BadFormatsOpenNothing) {
  // A rate of zero, three channels and no channels are each refused with a null pointer.
  EXPECT_EQ(platform::OpenSilentAudioOutput(0, 2), nullptr);
  EXPECT_EQ(platform::OpenSilentAudioOutput(44100, 3), nullptr);
  EXPECT_EQ(platform::OpenSdlAudioOutput(44100, 0), nullptr);
}
