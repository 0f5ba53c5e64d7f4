#pragma once
// VP8 through libvpx with settings that make the same frames give the same bytes on every run:
// one pass, one thread, no lag, a fixed bitrate and speed, good-quality mode (realtime mode
// picks its speed from the wall clock).
#include "recorder/EncodedPacket.h"
#include "recorder/Yuv420.h"

#include <vpx/vpx_encoder.h>
#include <string>
#include <vector>

namespace recorder {

class Vp8Encoder {
 public:
  Vp8Encoder() = default;
  Vp8Encoder(const Vp8Encoder&) = delete;
  Vp8Encoder& operator=(const Vp8Encoder&) = delete;
  ~Vp8Encoder();

  bool open(int width, int height, int fps, std::string& error);
  // Frame `index` is shown at index/fps seconds. Finished packets are appended to `out`.
  bool encode(const Yuv420Frame& frame, std::int64_t index, std::vector<EncodedPacket>& out,
              std::string& error);
  bool flush(std::vector<EncodedPacket>& out, std::string& error);

 private:
  bool drain(std::vector<EncodedPacket>& out);

  vpx_codec_ctx_t codec_{};
  bool open_ = false;
  int fps_ = 0;
};

}  // namespace recorder
