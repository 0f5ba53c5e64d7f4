#include "recorder/Yuv420.h"

#include <gtest/gtest.h>

using recorder::rgbToYuv420;
using recorder::Yuv420Frame;

namespace {

struct ColourCase {
  const char* name;
  std::uint8_t r, g, b;
  int y, u, v;  // BT.601 studio range
};

TEST(Yuv420, FlatColoursTakeBt601StudioRangeValues) {
  const ColourCase cases[] = {
      {"black", 0, 0, 0, 16, 128, 128},  {"white", 255, 255, 255, 235, 128, 128},
      {"red", 255, 0, 0, 81, 90, 240},   {"green", 0, 255, 0, 145, 54, 34},
      {"blue", 0, 0, 255, 41, 240, 110}, {"grey", 128, 128, 128, 126, 128, 128},
  };
  for (const auto& c : cases) {
    for (int bytesPerPixel : {3, 4}) {
      SCOPED_TRACE(std::string(c.name) + " with " + std::to_string(bytesPerPixel) + " bytes per pixel");
      std::vector<std::uint8_t> pixels;
      for (int i = 0; i < 4 * 2; ++i) {
        pixels.insert(pixels.end(), {c.r, c.g, c.b});
        if (bytesPerPixel == 4) pixels.push_back(0);  // alpha plays no part
      }
      Yuv420Frame frame;
      frame.resize(4, 2);
      rgbToYuv420(pixels.data(), 4 * bytesPerPixel, bytesPerPixel, frame);
      for (auto y : frame.y) EXPECT_NEAR(y, c.y, 1);
      for (std::size_t i = 0; i < frame.u.size(); ++i) {
        EXPECT_NEAR(frame.u[i], c.u, 1);
        EXPECT_NEAR(frame.v[i], c.v, 1);
      }
    }
  }
}

TEST(Yuv420, OddSizesAverageOnlyThePixelsThatExist) {
  // 3x3 RGB in padded rows: the right column and the bottom row are blue, the rest white. The
  // chroma samples at the edges cover only blue pixels, so they must be pure blue, not mixed
  // with the padding or the bytes beyond the picture.
  const int stride = 3 * 3 + 5;
  std::vector<std::uint8_t> pixels(stride * 3, 0xEE);
  for (int row = 0; row < 3; ++row)
    for (int x = 0; x < 3; ++x) {
      bool blue = row == 2 || x == 2;
      std::uint8_t* p = &pixels[row * stride + x * 3];
      p[0] = blue ? 0 : 255;
      p[1] = blue ? 0 : 255;
      p[2] = 255;
    }
  Yuv420Frame frame;
  frame.resize(3, 3);
  rgbToYuv420(pixels.data(), stride, 3, frame);
  ASSERT_EQ(frame.u.size(), 4u);
  EXPECT_EQ(frame.u[0], 128);  // all white
  for (int edge : {1, 2, 3}) {
    EXPECT_NEAR(frame.u[edge], 240, 1) << "chroma sample " << edge;
    EXPECT_NEAR(frame.v[edge], 110, 1) << "chroma sample " << edge;
  }
  EXPECT_NEAR(frame.y[8], 41, 1);
}

}  // namespace
