/*
 * Records short clips into a temporary folder, reads them back and checks the container, the
 * decoded pictures and sound, and which files are left behind. Most tests go through record(),
 * which opens a WebmRecorder, lets feed() supply generated pictures and a tone, closes it and
 * returns what readWebm() finds; libvpx and libopus then decode the blocks. The order is open,
 * feed, close, and the file has its final name only once close() succeeds. ThreadedRecorder is
 * held to the same rules, with the direct recorder's file as its reference.
 */
#include "recorder/ThreadedRecorder.h"
#include "recorder/WebmRecorder.h"
#include "recorder/readback/WebmFileReader.h"

#include <gtest/gtest.h>
#include <opus/opus.h>
#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using recorder::RecordingFormat;
using recorder::WebmRecorder;

namespace {

// Each test gets a folder of its own, so a listing of it shows exactly what the recorder left
// behind.
class WebmRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name into this string, so folder_ is set only after the call.
    std::string pattern = (fs::temp_directory_path() / "recorder-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  // A directory is listed in no fixed order, so compare the result as it stands only for an empty
  // folder or a single file.
  std::vector<std::string> filesInFolder() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_))
      names.push_back(entry.path().filename().string());
    return names;
  }

  // Grey pictures with a white square moving along the top, and a 440 Hz tone, fed frame by
  // frame as the show does (audio may also come all first, to check the blocks are put in order).
  static void feed(WebmRecorder& recorder, const RecordingFormat& format, int frames, bool audioFirst) {
    // 48000 / 30 = 1600. The division is whole, so a frame rate that does not divide the sample
    // rate would leave the sound shorter than the pictures.
    const std::size_t samplesPerFrame = WebmRecorder::SampleRate / format.fps;
    std::vector<std::int16_t> tone(samplesPerFrame * frames * format.channels);
    for (std::size_t i = 0; i < tone.size(); ++i) {
      // i counts interleaved values; the whole division gives all channels of one sample the same
      // time, and so the same value.
      double t = static_cast<double>(i / format.channels) / WebmRecorder::SampleRate;
      tone[i] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440 * t));
    }
    if (audioFirst) {
      // ASSERT leaves only feed(), which has to return void for it; record() still goes on to
      // close the recorder.
      ASSERT_TRUE(recorder.addAudio(tone.data(), tone.size() / format.channels)) << recorder.error();
    }
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(format.width) * format.height * 4);
    for (int n = 0; n < frames; ++n) {
      std::memset(pixels.data(), 128, pixels.size());
      // The square is 32 x 32 pixels and moves 4 to the right each frame. It has to stay inside
      // the row: at a width of 320 that holds for up to 73 frames.
      for (int row = 0; row < 32; ++row) std::memset(&pixels[(row * format.width + n * 4) * 4], 255, 32 * 4);
      ASSERT_TRUE(recorder.addFrame(pixels.data(), format.width * 4, 4)) << recorder.error();
      if (!audioFirst) {
        ASSERT_TRUE(recorder.addAudio(&tone[n * samplesPerFrame * format.channels], samplesPerFrame))
            << recorder.error();
      }
    }
  }

  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. The file is read
  // only after close(), which gives it its final name.
  WebmContents record(const std::string& name, const RecordingFormat& format, int frames,
                      bool audioFirst = false) {
    WebmRecorder recorder;
    std::string path = (folder_ / name).string();
    EXPECT_TRUE(recorder.open(path, format)) << recorder.error();
    feed(recorder, format, frames, audioFirst);
    EXPECT_TRUE(recorder.close()) << recorder.error();
    return readWebm(path);
  }

  fs::path folder_;
};

RecordingFormat smallFormat() {
  return {320, 240, 30, 2};
}

TEST_F(WebmRecorderTest, OneSecondReadsBackWithItsFramesTimesAndSound) {
  for (bool audioFirst : {false, true}) {
    SCOPED_TRACE(audioFirst ? "audio given first" : "audio given per frame");
    WebmContents webm = record("clip.webm", smallFormat(), 30, audioFirst);
    ASSERT_TRUE(webm.parsedToEnd);
    // The second pass records over the first pass's file, and no partial file may remain beside
    // it.
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"clip.webm"});

    const WebmTrackInfo* video = webm.track("V_VP8");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->width, 320u);
    EXPECT_EQ(video->height, 240u);
    ASSERT_EQ(video->blocks.size(), 30u);
    // Each time is rounded from the frame number, not added up, so errors do not grow: 0, 33, 67,
    // 100 ms.
    for (std::size_t n = 0; n < video->blocks.size(); ++n)
      EXPECT_EQ(video->blocks[n].timeMs, static_cast<std::uint64_t>(std::lround(n * 1000.0 / 30)))
          << "frame " << n;
    EXPECT_TRUE(video->blocks.front().keyFrame);

    const WebmTrackInfo* audio = webm.track("A_OPUS");
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->samplingFrequency, 48000.0);
    EXPECT_EQ(audio->channels, 2u);
    // 19 bytes is the smallest Opus identification header.
    ASSERT_GE(audio->codecPrivate.size(), 19u);
    EXPECT_EQ(std::string(audio->codecPrivate.begin(), audio->codecPrivate.begin() + 8), "OpusHead");
    EXPECT_GT(audio->codecDelayNs, 0u);
    ASSERT_EQ(audio->blocks.size(), 51u);  // 1 s and the codec delay in 20 ms packets
    for (std::size_t n = 0; n < audio->blocks.size(); ++n) EXPECT_EQ(audio->blocks[n].timeMs, n * 20);

    // The last sound packet starts at 1000 ms and lasts 20 ms, so the duration may run slightly
    // past the second.
    EXPECT_NEAR(webm.durationMs, 1000.0, 40.0);
    EXPECT_GE(webm.cuePoints, 1);
    // This matters most when the sound is given first: the recorder must hold it back until the
    // pictures of the same time arrive.
    EXPECT_TRUE(std::is_sorted(webm.blockTimesInFileOrder.begin(), webm.blockTimesInFileOrder.end()));
  }
}

TEST_F(WebmRecorderTest, VideoDecodesToThePicturesGiven) {
  WebmContents webm = record("clip.webm", smallFormat(), 30);
  const WebmTrackInfo* video = webm.track("V_VP8");
  ASSERT_NE(video, nullptr);
  vpx_codec_ctx_t decoder;
  ASSERT_EQ(vpx_codec_dec_init(&decoder, vpx_codec_vp8_dx(), nullptr, 0), VPX_CODEC_OK);
  int decoded = 0;
  // Blocks are decoded in file order with one decoder, because a frame that is no key frame builds
  // on those before it.
  for (const auto& block : video->blocks) {
    ASSERT_EQ(
        vpx_codec_decode(&decoder, block.data.data(), static_cast<unsigned>(block.data.size()), nullptr, 0),
        VPX_CODEC_OK);
    vpx_codec_iter_t iter = nullptr;
    while (vpx_image_t* image = vpx_codec_get_frame(&decoder, &iter)) {
      ASSERT_EQ(image->d_w, 320u);
      ASSERT_EQ(image->d_h, 240u);
      auto luma = [&](int x, int y) {
        // Rows are stride bytes apart, which may be more than the picture's width.
        return image->planes[VPX_PLANE_Y][y * image->stride[VPX_PLANE_Y] + x];
      };
      // Video luma runs from 16 to 235, so grey 128 becomes 16 + 128 * 219 / 255, about 126, and
      // white becomes 235. The tolerances allow for lossy coding. The point lies well away from
      // the square.
      EXPECT_NEAR(luma(300, 200), 126, 4) << "grey, frame " << decoded;
      // The middle of the square: its left edge at 4 pixels a frame plus half its width, so x = 56
      // in frame 10.
      int squareX = decoded * 4 + 16;
      EXPECT_NEAR(luma(squareX, 16), 235, 8) << "white square, frame " << decoded;
      ++decoded;
    }
  }
  vpx_codec_destroy(&decoder);
  EXPECT_EQ(decoded, 30);
}

TEST_F(WebmRecorderTest, SoundDecodesToTheToneGiven) {
  WebmContents webm = record("clip.webm", smallFormat(), 30);
  const WebmTrackInfo* audio = webm.track("A_OPUS");
  ASSERT_NE(audio, nullptr);
  int status = 0;
  OpusDecoder* decoder = opus_decoder_create(48000, 2, &status);
  ASSERT_EQ(status, OPUS_OK);
  std::vector<std::int16_t> left;
  for (const auto& block : audio->blocks) {
    // 5760 samples a channel are 120 ms at 48 kHz, the longest an Opus packet can be.
    std::int16_t pcm[5760 * 2];
    int frames =
        opus_decode(decoder, block.data.data(), static_cast<opus_int32>(block.data.size()), pcm, 5760, 0);
    ASSERT_GT(frames, 0);
    // Both channels carry the same tone, so the left one is enough.
    for (int i = 0; i < frames; ++i) left.push_back(pcm[2 * i]);
  }
  opus_decoder_destroy(decoder);
  // The codec delay is dropped as a player does; the middle half second is then a 440 Hz tone.
  const std::size_t preSkip = audio->codecDelayNs * 48000 / 1'000'000'000;
  // A whole second must remain after the delay, which also keeps left[i + 1] below inside the
  // vector.
  ASSERT_GE(left.size(), preSkip + 48000);
  int crossings = 0;
  double energy = 0;
  for (std::size_t i = preSkip + 12000; i < preSkip + 36000; ++i) {
    crossings += (left[i] < 0) != (left[i + 1] < 0);
    energy += static_cast<double>(left[i]) * left[i];
  }
  // A tone crosses zero twice a cycle: 220 cycles in half a second make 440 crossings.
  EXPECT_NEAR(crossings, 440, 4);
  // The root mean square of a sine is its peak over the square root of 2, here about 5657; 24000
  // is the number of samples summed.
  EXPECT_NEAR(std::sqrt(energy / 24000), 8000 / std::sqrt(2.0), 600);
}

TEST_F(WebmRecorderTest, TheSameInputGivesTheSameBytes) {
  WebmContents first = record("first.webm", smallFormat(), 30);
  WebmContents second = record("second.webm", smallFormat(), 30);
  // The blocks are compared before the whole files, so a failure shows whether a codec or only the
  // container differs.
  for (const char* codec : {"V_VP8", "A_OPUS"}) {
    SCOPED_TRACE(codec);
    ASSERT_NE(first.track(codec), nullptr);
    ASSERT_NE(second.track(codec), nullptr);
    const auto& a = first.track(codec)->blocks;
    const auto& b = second.track(codec)->blocks;
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t n = 0; n < a.size(); ++n) EXPECT_EQ(a[n].data, b[n].data) << "block " << n;
  }
  std::string bytesA, bytesB;
  for (auto [name, out] : {std::pair{"first.webm", &bytesA}, std::pair{"second.webm", &bytesB}}) {
    std::ifstream in(folder_ / name, std::ios::binary);
    out->assign(std::istreambuf_iterator<char>(in), {});
  }
  EXPECT_EQ(bytesA, bytesB) << "no time-dependent fields in the container";
}

TEST_F(WebmRecorderTest, AnAbandonedOrEmptyRecordingLeavesNoFile) {
  {
    WebmRecorder recorder;
    ASSERT_TRUE(recorder.open((folder_ / "cut.webm").string(), smallFormat())) << recorder.error();
    feed(recorder, smallFormat(), 10, false);
    // Until close() the data is in a file of another name, so a reader never finds a half-written
    // file at the target.
    EXPECT_EQ(filesInFolder().size(), 1u) << "the partial file is beside the target";
    EXPECT_FALSE(fs::exists(folder_ / "cut.webm"));
  }
  // The recorder went out of scope without close(), and its destructor has removed the partial
  // file.
  EXPECT_TRUE(filesInFolder().empty());

  WebmRecorder empty;
  ASSERT_TRUE(empty.open((folder_ / "empty.webm").string(), smallFormat())) << empty.error();
  EXPECT_FALSE(empty.close());
  EXPECT_NE(empty.error().find("no frame"), std::string::npos) << empty.error();
  EXPECT_TRUE(filesInFolder().empty());
}

TEST_F(WebmRecorderTest, BadRequestsFailWithAReasonAndLeaveNoFile) {
  struct Case {
    const char* name;
    std::string path;
    RecordingFormat format;
    const char* reasonHas;
  };
  // Each case spoils one thing in an otherwise good request, so the reason can only be about that.
  // "missing" is the folder's name, which the error has to mention.
  const Case cases[] = {
      {"no such folder", (folder_ / "missing" / "x.webm").string(), smallFormat(), "missing"},
      {"zero width", (folder_ / "x.webm").string(), {0, 240, 30, 2}, "size"},
      {"zero frame rate", (folder_ / "x.webm").string(), {320, 240, 0, 2}, "frame rate"},
      {"three channels", (folder_ / "x.webm").string(), {320, 240, 30, 3}, "channels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WebmRecorder recorder;
    EXPECT_FALSE(recorder.open(c.path, c.format));
    EXPECT_NE(recorder.error().find(c.reasonHas), std::string::npos) << recorder.error();
    // Far smaller than a 320 x 240 picture, so addFrame must refuse before it reads any rows.
    std::uint8_t pixel[4] = {};
    EXPECT_FALSE(recorder.addFrame(pixel, 4, 4));
    EXPECT_FALSE(recorder.close());
    EXPECT_TRUE(filesInFolder().empty());
  }
}

TEST_F(WebmRecorderTest, ABadFrameAbandonsTheRecording) {
  WebmRecorder recorder;
  ASSERT_TRUE(recorder.open((folder_ / "x.webm").string(), smallFormat()));
  std::vector<std::uint8_t> pixels(320 * 240 * 4);
  // The last argument is the bytes of a pixel, 4 in every good call; 2 is refused. The recording
  // is then over: close() fails too and the partial file is gone.
  EXPECT_FALSE(recorder.addFrame(pixels.data(), 320 * 4, 2));
  EXPECT_FALSE(recorder.error().empty());
  EXPECT_FALSE(recorder.close());
  EXPECT_TRUE(filesInFolder().empty());
}

}  // namespace

namespace {

// A file that cannot be opened reads as an empty string, so success is checked before two files
// are compared.
std::string fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The recorder on its own thread writes what the recorder writes, byte for byte, whatever the
// rows' stride; frames given faster than they are encoded wait for a free slot.
TEST_F(WebmRecorderTest, TheEncoderThreadWritesTheSameFile) {
  const RecordingFormat format = smallFormat();
  record("direct.webm", format, 45);
  recorder::ThreadedRecorder threaded;
  const std::size_t samplesPerFrame = WebmRecorder::SampleRate / format.fps;
  ASSERT_TRUE(threaded.open((folder_ / "threaded.webm").string(), format, samplesPerFrame))
      << threaded.error();
  // The same pictures and tone as feed() gives, rows 16 bytes apart beyond their end.
  const int stride = format.width * 4 + 16;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride) * format.height);
  std::vector<std::int16_t> tone(samplesPerFrame * format.channels);
  for (int n = 0; n < 45; ++n) {
    std::memset(pixels.data(), 128, pixels.size());
    // n * 16 is in bytes, which is the 4 pixels a frame of feed().
    for (int row = 0; row < 32; ++row) std::memset(&pixels[row * stride + n * 16], 255, 32 * 4);
    for (std::size_t i = 0; i < tone.size(); ++i) {
      // Time runs on from the start of the recording, so the tone has no jump between frames:
      // frame 1 starts at 1600 / 48000 s. The values must equal those of feed() exactly for the
      // files to match.
      double t = static_cast<double>(n * samplesPerFrame + i / format.channels) / WebmRecorder::SampleRate;
      tone[i] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440 * t));
    }
    // Both buffers are overwritten on the next turn, so the recorder must have taken its copy by
    // the time this call returns.
    ASSERT_TRUE(threaded.addFrame(pixels.data(), stride, 4, tone.data(), samplesPerFrame))
        << threaded.error();
  }
  ASSERT_TRUE(threaded.close()) << threaded.error();
  EXPECT_EQ(fileBytes(folder_ / "threaded.webm"), fileBytes(folder_ / "direct.webm"));
}

TEST_F(WebmRecorderTest, TheEncoderThreadLeavesNoFileWhenAbandonedEmptyOrOverfed) {
  const RecordingFormat format = smallFormat();
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(format.width) * format.height * 4, 200);
  // Large enough for the 4000 samples offered below, so that call is refused for the limit of 1600
  // given to open() and not for a short buffer.
  std::vector<std::int16_t> sound(4000 * 2);
  {
    recorder::ThreadedRecorder cut;
    ASSERT_TRUE(cut.open((folder_ / "cut.webm").string(), format, 1600)) << cut.error();
    for (int n = 0; n < 5; ++n)
      ASSERT_TRUE(cut.addFrame(pixels.data(), format.width * 4, 4, sound.data(), 1600));
    // More sound than a frame may bring is refused, not written past its slot.
    EXPECT_FALSE(cut.addFrame(pixels.data(), format.width * 4, 4, sound.data(), 4000));
  }
  // Leaving the scope without close() ends the encoder thread's recording, and its partial file
  // must be gone by then.
  EXPECT_TRUE(filesInFolder().empty());
  recorder::ThreadedRecorder empty;
  ASSERT_TRUE(empty.open((folder_ / "empty.webm").string(), format, 1600)) << empty.error();
  EXPECT_FALSE(empty.close());
  // The reason arises in the recorder behind the thread and has to reach the caller through
  // error().
  EXPECT_NE(empty.error().find("no frame"), std::string::npos) << empty.error();
  EXPECT_TRUE(filesInFolder().empty());
}

}  // namespace
