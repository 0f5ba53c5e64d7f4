#pragma once
// Records pictures and sound into a WebM file (VP8 video, Opus audio).
//
// The file is written under a temporary name in the target's folder and renamed to the target
// only by a successful close(), so a recording that fails or is abandoned leaves no file behind
// and never a broken one. Every call reports failure as false with error() saying why; after a
// failure the recording is abandoned and later calls fail too.
#include "recorder/OpusAudioEncoder.h"
#include "recorder/Vp8Encoder.h"
#include "recorder/WebmWriter.h"
#include "recorder/Yuv420.h"

#include <cstdio>
#include <deque>
#include <optional>
#include <string>

namespace recorder {

struct RecordingFormat {
  int width = 1280, height = 960;  // even sizes; odd ones work but players may round them
  int fps = 60;
  int channels = 2;  // audio comes at 48 kHz, the rate Opus works at
};

class WebmRecorder {
 public:
  static constexpr int SampleRate = OpusAudioEncoder::SampleRate;

  WebmRecorder() = default;
  WebmRecorder(const WebmRecorder&) = delete;
  WebmRecorder& operator=(const WebmRecorder&) = delete;
  ~WebmRecorder();  // abandons an open recording

  bool open(const std::string& path, const RecordingFormat& format);
  // The next frame, shown at frameCount()/fps seconds: `height` rows of `stride` bytes,
  // RGBA (4 bytes per pixel) or RGB (3), top row first.
  bool addFrame(const std::uint8_t* pixels, int stride, int bytesPerPixel);
  // Interleaved 16-bit samples at 48 kHz; `frames` counts one sample per channel.
  bool addAudio(const std::int16_t* samples, std::size_t frames);
  // Encodes what is left, completes the file and gives it its name (a recording without a frame fails).
  bool close();
  // Stops and deletes the partial file.
  void abandon();

  const std::string& error() const { return error_; }
  std::int64_t frameCount() const { return frames_; }
  bool isOpen() const { return file_ != nullptr; }

 private:
  bool fail(std::string reason);
  bool writeReady(bool all);

  std::FILE* file_ = nullptr;
  std::string path_, tempPath_, error_;
  RecordingFormat format_;
  std::optional<Vp8Encoder> video_;
  std::optional<OpusAudioEncoder> audio_;
  WebmWriter writer_;
  Yuv420Frame yuv_;
  std::int64_t frames_ = 0;
  // Encoded packets wait here until the other track has caught up, so blocks go out in time order.
  std::vector<EncodedPacket> newPackets_;
  std::deque<EncodedPacket> videoQueue_, audioQueue_;
};

}  // namespace recorder
