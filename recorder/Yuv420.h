#pragma once
// RGBA (or RGB) rows to planar YUV 4:2:0 with BT.601 studio-range coefficients, as video encoders take them.
#include <cstdint>
#include <vector>

namespace recorder {

struct Yuv420Frame {
  int width = 0, height = 0;  // the chroma planes are (width+1)/2 x (height+1)/2
  std::vector<std::uint8_t> y, u, v;

  void resize(int w, int h);
  int chromaWidth() const { return (width + 1) / 2; }
  int chromaHeight() const { return (height + 1) / 2; }
};

// `pixels` holds `height` rows of `stride` bytes, `bytesPerPixel` 3 (RGB) or 4 (RGBA, alpha ignored),
// top row first. Each chroma sample averages its 2x2 block (fewer at odd edges).
void rgbToYuv420(const std::uint8_t* pixels, int stride, int bytesPerPixel, Yuv420Frame& out);

}  // namespace recorder
