/*
 * Builds complete BMP files in memory and returns them as byte vectors. Both writers start from
 * Headers, which works out the sizes and the pixel offset, then append what those headers
 * promised: the palette if there is one, then the rows from last to first, since callers pass the
 * top row first.
 */
#include "tools/bmpgen/BmpWriter.h"

#include <cstddef>

#include "platform/LittleEndian.h"

namespace bmpgen {

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  platform::AppendLittleEndian(out, v, 2);
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  platform::AppendLittleEndian(out, v, 4);
}

std::vector<uint8_t> Headers(int width, int height, int bits, uint32_t paletteEntries) {
  // Rounds each row up to a multiple of four bytes, as BMP requires: 5 pixels at 8 bits give 8
  // bytes, and 8 pixels stay 8.
  uint32_t rowBytes = (uint32_t(width) * uint32_t(bits) / 8 + 3) & ~3u;
  uint32_t offset = 14 + 40 + paletteEntries * 4;
  uint32_t imageBytes = rowBytes * uint32_t(height);
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  Put32(out, offset + imageBytes);
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, uint32_t(width));
  Put32(out, uint32_t(height));  // positive: bottom-up
  Put16(out, 1);
  Put16(out, uint32_t(bits));
  Put32(out, 0);  // BI_RGB
  Put32(out, imageBytes);
  Put32(out, 2835);  // 72 dpi
  Put32(out, 2835);
  Put32(out, paletteEntries);
  Put32(out, 0);
  return out;
}

}  // namespace

std::vector<uint8_t> WriteBmp32(int width, int height, const std::vector<Rgba>& pixels) {
  std::vector<uint8_t> out = Headers(width, height, 32, 0);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const Rgba& p = pixels[size_t(y * width + x)];
      out.insert(out.end(), {p.B, p.G, p.R, p.A});
    }
  }
  return out;
}

std::vector<uint8_t> WriteBmp8(int width, int height, const std::vector<uint8_t>& indices,
                               const std::array<Rgba, 256>& palette) {
  std::vector<uint8_t> out = Headers(width, height, 8, 256);
  for (const Rgba& p : palette) out.insert(out.end(), {p.B, p.G, p.R, 0});
  // Must agree with rowBytes in Headers; the outer % 4 turns the 4 of an aligned width into 0.
  int pad = (4 - width % 4) % 4;
  for (int y = height - 1; y >= 0; --y) {
    out.insert(out.end(), indices.begin() + y * width, indices.begin() + (y + 1) * width);
    out.insert(out.end(), size_t(pad), 0);
  }
  return out;
}

}  // namespace bmpgen
