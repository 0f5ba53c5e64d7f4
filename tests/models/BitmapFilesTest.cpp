// The four generated pictures: the sizes and depths the show expects, in BMP files that a
// common reader (stb_image) opens.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stb/stb_image.h>

namespace {

struct BitmapCase {
  const char* File;
  int Width, Height, Bits;
};

// Reads a little-endian number by walking from its highest byte down, shifting what it has so far
// up by 8 bits each time: 90 01 00 00 (hex) gives 0x190, or 400. Indexing is unchecked, so the
// caller must know that at + bytes lies within b.
uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + size_t(i)];
  return v;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(BitmapFiles, HaveTheStatedSizesAndDepths) {
  const BitmapCase cases[] = {
      {"c64badge.bmp", 400, 37, 32},
      {"chrome.bmp", 64, 64, 8},
      {"sprite.bmp", 128, 128, 8},
      {"emblem.bmp", 128, 128, 32},
  };
  for (const BitmapCase& c : cases) {
    SCOPED_TRACE(c.File);
    std::string path = std::string(BITMAPS_DIR "/") + c.File;
    std::vector<uint8_t> bytes = ReadFile(path);
    // A file that can't be opened reads as an empty vector and stops the test here. The header
    // reads below end at byte 50, within these 54.
    ASSERT_GE(bytes.size(), 54u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(Le(bytes, 2, 4), bytes.size());
    EXPECT_EQ(Le(bytes, 14, 4), 40u);  // the info header every reader knows
    EXPECT_EQ(int(Le(bytes, 18, 4)), c.Width);
    // A positive height means rows stored bottom-up; a top-down file would give a negative number
    // here.
    EXPECT_EQ(int(Le(bytes, 22, 4)), c.Height);
    EXPECT_EQ(int(Le(bytes, 28, 2)), c.Bits);
    EXPECT_EQ(Le(bytes, 30, 4), 0u);  // uncompressed
    if (c.Bits == 8) {
      EXPECT_EQ(Le(bytes, 46, 4), 256u) << "8-bit pictures carry a full palette";
    }
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
    ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
    EXPECT_EQ(w, c.Width);
    EXPECT_EQ(h, c.Height);
    stbi_image_free(pixels);
  }
}

TEST(BitmapFiles, GlowIsWhiteInTheMiddleAndBlackAtTheRim) {
  int w = 0, h = 0, channels = 0;
  stbi_uc* p = stbi_load((std::string(BITMAPS_DIR "/sprite.bmp")).c_str(), &w, &h, &channels, 1);
  ASSERT_NE(p, nullptr);
  // One channel was asked for, so pixel (x, y) is the single byte at y * w + x, here 64 * 128 + 64
  // = 8256.
  EXPECT_GE(p[(h / 2) * w + w / 2], 250);
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[(h / 2) * w], 0);  // the middle of the left edge
  stbi_image_free(p);
}

}  // namespace
