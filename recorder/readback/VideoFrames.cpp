/*
 * Decodes a VP8 track and turns its pictures into a hash or RGB bytes. DecodeVp8() hands each
 * picture to a callback, which can pass it to HashPicture() or PictureToRgb(). Both read the
 * decoder's planes directly and return values of their own.
 */
#include "recorder/readback/VideoFrames.h"

#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>

#include <algorithm>

namespace recorder::readback {

bool DecodeVp8(const WebmTrackInfo& track, const std::function<void(int, const vpx_image&)>& frame,
               std::string& error) {
  vpx_codec_ctx_t decoder;
  if (vpx_codec_dec_init(&decoder, vpx_codec_vp8_dx(), nullptr, 0) != VPX_CODEC_OK) {
    error = "no VP8 decoder";
    return false;
  }
  int index = 0;
  bool ok = true;
  // One decoder takes the blocks in order, because most VP8 frames build on earlier ones. A
  // picture belongs to the decoder, so a callback must copy what it wants to keep.
  for (const WebmBlock& block : track.blocks) {
    if (vpx_codec_decode(&decoder, block.data.data(), static_cast<unsigned>(block.data.size()), nullptr, 0) !=
        VPX_CODEC_OK) {
      error = "block " + std::to_string(index) + " does not decode: " + vpx_codec_error(&decoder);
      ok = false;
      // Leaves the loop instead of returning, so that the decoder is still destroyed.
      break;
    }
    vpx_codec_iter_t iter = nullptr;
    while (const vpx_image_t* image = vpx_codec_get_frame(&decoder, &iter)) frame(index++, *image);
  }
  vpx_codec_destroy(&decoder);
  return ok;
}

std::uint64_t HashPicture(const vpx_image& image) {
  std::uint64_t hash = 14695981039346656037ull;
  for (int plane = 0; plane < 3; ++plane) {
    // Chroma sizes round up for odd pictures. Only visible pixels count, since the padding up to
    // the stride may differ between equal pictures.
    const unsigned width = plane == 0 ? image.d_w : (image.d_w + 1) / 2;
    const unsigned height = plane == 0 ? image.d_h : (image.d_h + 1) / 2;
    for (unsigned y = 0; y < height; ++y) {
      const std::uint8_t* row = image.planes[plane] + static_cast<std::ptrdiff_t>(y) * image.stride[plane];
      for (unsigned x = 0; x < width; ++x) hash = (hash ^ row[x]) * 1099511628211ull;
    }
  }
  return hash;
}

std::vector<std::uint8_t> PictureToRgb(const vpx_image& image) {
  std::vector<std::uint8_t> rgb(static_cast<size_t>(image.d_w) * image.d_h * 3);
  // Adding 0.5 makes the cast round, and clamping comes first because casting an out-of-range
  // double is undefined.
  auto clamp = [](double v) { return static_cast<std::uint8_t>(std::clamp(v + 0.5, 0.0, 255.0)); };
  for (unsigned y = 0; y < image.d_h; ++y) {
    for (unsigned x = 0; x < image.d_w; ++x) {
      const double luma = image.planes[0][y * image.stride[0] + x] - 16.0;
      // Each chroma sample is repeated over its 2x2 block: the pixel at x 5, y 3 uses column 2,
      // row 1.
      const double u = image.planes[1][(y / 2) * image.stride[1] + x / 2] - 128.0;
      const double v = image.planes[2][(y / 2) * image.stride[2] + x / 2] - 128.0;
      std::uint8_t* out = &rgb[(static_cast<size_t>(y) * image.d_w + x) * 3];
      out[0] = clamp(1.164 * luma + 1.596 * v);
      out[1] = clamp(1.164 * luma - 0.392 * u - 0.813 * v);
      out[2] = clamp(1.164 * luma + 2.017 * u);
    }
  }
  return rgb;
}

}  // namespace recorder::readback
