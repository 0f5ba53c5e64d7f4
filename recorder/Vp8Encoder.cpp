/*
 * Feeds I420 frames to libvpx and collects the compressed VP8 packets. open() sets up a one-pass
 * encoder whose time unit is one frame, so encode() can pass the frame index as the timestamp.
 * Both encode() and flush() end in drain(), which copies out what the codec has ready and converts
 * frame indices to nanoseconds.
 */
#include "recorder/Vp8Encoder.h"

#include <vpx/vp8cx.h>
#include <algorithm>

namespace recorder {

Vp8Encoder::~Vp8Encoder() {
  if (open_) vpx_codec_destroy(&codec_);
}

bool Vp8Encoder::open(int width, int height, int fps, std::string& error) {
  vpx_codec_enc_cfg_t cfg{};
  if (vpx_codec_enc_config_default(vpx_codec_vp8_cx(), &cfg, 0) != VPX_CODEC_OK) {
    error = "the VP8 encoder has no default settings";
    return false;
  }
  cfg.g_w = static_cast<unsigned>(width);
  cfg.g_h = static_cast<unsigned>(height);
  cfg.g_timebase = {1, fps};
  cfg.g_threads = 1;
  // Without lookahead the encoder does not hold a frame back to wait for later ones.
  cfg.g_lag_in_frames = 0;
  cfg.g_pass = VPX_RC_ONE_PASS;
  cfg.g_error_resilient = 0;
  // The target rate that follows is in kilobits per second: 1280x720 at 30 fps gives 2764, while
  // 160x120 at 30 fps would give 57 and is raised to 200.
  cfg.rc_end_usage = VPX_VBR;
  // About 0.1 bits per pixel: sharp edges of a rendered scene stay clean.
  cfg.rc_target_bitrate =
      static_cast<unsigned>(std::max<long long>(200, static_cast<long long>(width) * height * fps / 10000));
  cfg.kf_mode = VPX_KF_AUTO;
  cfg.kf_min_dist = 0;
  // Puts at most two seconds between key frames, 60 frames at 30 fps.
  cfg.kf_max_dist = static_cast<unsigned>(2 * fps);
  if (vpx_codec_enc_init(&codec_, vpx_codec_vp8_cx(), &cfg, 0) != VPX_CODEC_OK) {
    error = std::string("the VP8 encoder did not start: ") + vpx_codec_error(&codec_);
    return false;
  }
  // Set only once the codec is initialised, so the destructor never destroys one that did not
  // start.
  open_ = true;
  fps_ = fps;
  vpx_codec_control(&codec_, VP8E_SET_CPUUSED, 8);
  return true;
}

bool Vp8Encoder::drain(std::vector<EncodedPacket>& out) {
  vpx_codec_iter_t iter = nullptr;
  while (const vpx_codec_cx_pkt_t* pkt = vpx_codec_get_cx_data(&codec_, &iter)) {
    if (pkt->kind != VPX_CODEC_CX_FRAME_PKT) continue;
    EncodedPacket packet;
    // Multiplies before dividing to keep the fraction: at 30 fps, index 45 becomes 1,500,000,000
    // ns. Working from the index keeps rounding errors from adding up.
    packet.timeNs =
        static_cast<std::uint64_t>(pkt->data.frame.pts) * 1'000'000'000ull / static_cast<unsigned>(fps_);
    packet.keyFrame = (pkt->data.frame.flags & VPX_FRAME_IS_KEY) != 0;
    auto* bytes = static_cast<const std::uint8_t*>(pkt->data.frame.buf);
    // The codec owns the packet's memory and may reuse it on the next call, hence the copy.
    packet.data.assign(bytes, bytes + pkt->data.frame.sz);
    out.push_back(std::move(packet));
  }
  return true;
}

bool Vp8Encoder::encode(const Yuv420Frame& frame, std::int64_t index, std::vector<EncodedPacket>& out,
                        std::string& error) {
  vpx_image_t image{};
  vpx_img_wrap(&image, VPX_IMG_FMT_I420, static_cast<unsigned>(frame.width),
               static_cast<unsigned>(frame.height), 1, const_cast<std::uint8_t*>(frame.y.data()));
  // vpx_img_wrap assumes all planes lie in one block after the luma data; here each has its own
  // buffer, so pointers and strides are set by hand.
  image.planes[VPX_PLANE_Y] = const_cast<std::uint8_t*>(frame.y.data());
  image.planes[VPX_PLANE_U] = const_cast<std::uint8_t*>(frame.u.data());
  image.planes[VPX_PLANE_V] = const_cast<std::uint8_t*>(frame.v.data());
  image.stride[VPX_PLANE_Y] = frame.width;
  image.stride[VPX_PLANE_U] = frame.chromaWidth();
  image.stride[VPX_PLANE_V] = frame.chromaWidth();
  // The index must grow from call to call, as libvpx rejects timestamps that do not increase; the
  // 1 is a duration of one frame.
  if (vpx_codec_encode(&codec_, &image, index, 1, 0, VPX_DL_GOOD_QUALITY) != VPX_CODEC_OK) {
    error = std::string("VP8 encoding failed: ") + vpx_codec_error(&codec_);
    return false;
  }
  return drain(out);
}

bool Vp8Encoder::flush(std::vector<EncodedPacket>& out, std::string& error) {
  // A null image tells the codec that no more frames will come.
  if (vpx_codec_encode(&codec_, nullptr, 0, 1, 0, VPX_DL_GOOD_QUALITY) != VPX_CODEC_OK) {
    error = std::string("VP8 flush failed: ") + vpx_codec_error(&codec_);
    return false;
  }
  return drain(out);
}

}  // namespace recorder
