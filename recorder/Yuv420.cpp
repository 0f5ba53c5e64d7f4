/*
 * Converts packed RGB rows to three planes, with one U and one V sample for up to four pixels. The
 * caller sizes the frame with resize() first; rgbToYuv420() takes the dimensions from it and picks
 * the convert() for the pixel size. The luma pass and the chroma pass each read the source rows.
 */
#include "recorder/Yuv420.h"

namespace recorder {

void Yuv420Frame::resize(int w, int h) {
  width = w;
  height = h;
  y.resize(static_cast<std::size_t>(w) * h);
  // chromaWidth() and chromaHeight() read the fields set above. They round up, so a 5x3 picture
  // gets 3x2 chroma planes.
  u.resize(static_cast<std::size_t>(chromaWidth()) * chromaHeight());
  v.resize(u.size());
}

namespace {
// Fixed-point BT.601 (8 fraction bits), rounded: Y in 16..235, U and V in 16..240.
std::uint8_t lumaOf(int r, int g, int b) {
  // White sums to 220 * 255 = 56100; adding 128 and shifting gives 219, plus 16 is 235. Black
  // gives 16.
  return static_cast<std::uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
}

std::uint8_t chromaOf(int weighted, int count) {
  // Averages carry `count` times the value; scale the rounding and shift to match. A full block
  // divides by the constant 4, which compiles to shifts (the same result as the division).
  const int average = count == 4 ? weighted / 4 : weighted / count;
  // The weights of each chroma sum add up to zero, so any grey gives 128. Pure blue gives U = 112
  // + 128 = 240.
  return static_cast<std::uint8_t>(((average + 128) >> 8) + 128);
}

template <int BytesPerPixel>
void convert(const std::uint8_t* pixels, int stride, Yuv420Frame& out) {
  for (int row = 0; row < out.height; ++row) {
    const std::uint8_t* p = pixels + static_cast<std::size_t>(row) * stride;
    std::uint8_t* yRow = out.y.data() + static_cast<std::size_t>(row) * out.width;
    for (int x = 0; x < out.width; ++x, p += BytesPerPixel) yRow[x] = lumaOf(p[0], p[1], p[2]);
  }
  const int fullColumns = out.width / 2;
  for (int cy = 0; cy < out.chromaHeight(); ++cy) {
    const std::uint8_t* top = pixels + static_cast<std::size_t>(2 * cy) * stride;
    // With an odd height the last chroma row has a single source row, and reading a second would
    // run past the picture.
    const bool pair = 2 * cy + 1 < out.height;
    const std::uint8_t* bottom = pair ? top + stride : top;
    std::uint8_t* uRow = out.u.data() + static_cast<std::size_t>(cy) * out.chromaWidth();
    std::uint8_t* vRow = out.v.data() + static_cast<std::size_t>(cy) * out.chromaWidth();
    const int rows = pair ? 2 : 1;
    for (int cx = 0; cx < out.chromaWidth(); ++cx) {
      // In a picture 5 wide, chroma columns 0 and 1 cover two pixels each and column 2 covers one.
      const int columns = cx < fullColumns ? 2 : 1;
      int r = 0, g = 0, b = 0;
      for (int dy = 0; dy < rows; ++dy) {
        const std::uint8_t* line = dy == 0 ? top : bottom;
        for (int dx = 0; dx < columns; ++dx) {
          const std::uint8_t* q = line + static_cast<std::size_t>(2 * cx + dx) * BytesPerPixel;
          r += q[0];
          g += q[1];
          b += q[2];
        }
      }
      const int count = rows * columns;
      uRow[cx] = chromaOf(-38 * r - 74 * g + 112 * b, count);
      vRow[cx] = chromaOf(112 * r - 94 * g - 18 * b, count);
    }
  }
}

}  // namespace

void rgbToYuv420(const std::uint8_t* pixels, int stride, int bytesPerPixel, Yuv420Frame& out) {
  // Any value other than 4 is read as RGB, so the caller has to check it, as addFrame() does.
  if (bytesPerPixel == 4)
    convert<4>(pixels, stride, out);
  else
    convert<3>(pixels, stride, out);
}

}  // namespace recorder
