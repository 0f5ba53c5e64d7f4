#include "recorder/Yuv420.h"

namespace recorder {

void Yuv420Frame::resize(int w, int h) {
  width = w;
  height = h;
  y.resize(static_cast<std::size_t>(w) * h);
  u.resize(static_cast<std::size_t>(chromaWidth()) * chromaHeight());
  v.resize(u.size());
}

namespace {
// Fixed-point BT.601 (8 fraction bits), rounded: Y in 16..235, U and V in 16..240.
std::uint8_t lumaOf(int r, int g, int b) {
  return static_cast<std::uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
}
}  // namespace

void rgbToYuv420(const std::uint8_t* pixels, int stride, int bytesPerPixel, Yuv420Frame& out) {
  for (int row = 0; row < out.height; ++row) {
    const std::uint8_t* p = pixels + static_cast<std::size_t>(row) * stride;
    std::uint8_t* yRow = out.y.data() + static_cast<std::size_t>(row) * out.width;
    for (int x = 0; x < out.width; ++x, p += bytesPerPixel) yRow[x] = lumaOf(p[0], p[1], p[2]);
  }
  for (int cy = 0; cy < out.chromaHeight(); ++cy) {
    for (int cx = 0; cx < out.chromaWidth(); ++cx) {
      int r = 0, g = 0, b = 0, count = 0;
      for (int dy = 0; dy < 2 && 2 * cy + dy < out.height; ++dy)
        for (int dx = 0; dx < 2 && 2 * cx + dx < out.width; ++dx) {
          const std::uint8_t* p = pixels + static_cast<std::size_t>(2 * cy + dy) * stride +
                                  static_cast<std::size_t>(2 * cx + dx) * bytesPerPixel;
          r += p[0];
          g += p[1];
          b += p[2];
          ++count;
        }
      // Averages carry `count` times the value; scale the rounding and shift to match.
      int u = (-38 * r - 74 * g + 112 * b) / count;
      int v = (112 * r - 94 * g - 18 * b) / count;
      std::size_t at = static_cast<std::size_t>(cy) * out.chromaWidth() + cx;
      out.u[at] = static_cast<std::uint8_t>(((u + 128) >> 8) + 128);
      out.v[at] = static_cast<std::uint8_t>(((v + 128) >> 8) + 128);
    }
  }
}

}  // namespace recorder
