/*
 * Checks the path of the emulator's picture from the shared block to the show's bitmap.
 * ReadSharedBlock copies the frame, colour table and LED word out of the block; ConvertFrame then
 * looks up each shown pixel in the palette, swaps red and blue, writes it to the bitmap and
 * returns the mean colour. Most tests feed these steps with local buffers, while one goes through
 * the loaded library and its block.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "director/ScreenBridge.h"
#include "loader/sharedthing.h"

namespace {

TEST(ScreenBridge, SwapRedBlue) {
  struct Case {
    uint32_t in, out;
  };
  // The top byte is dropped, not carried over: 0x12345678 loses 0x12, keeps 0x56 in the middle and
  // exchanges 0x34 with 0x78.
  const Case cases[] = {
      {0x00000000, 0x00000000}, {0x00FF0000, 0x000000FF}, {0x000000FF, 0x00FF0000},
      {0x0000FF00, 0x0000FF00}, {0xFF302010, 0x00102030}, {0x12345678, 0x00785634},
  };
  for (const Case& c : cases) EXPECT_EQ(director::SwapRedBlue(c.in), c.out) << std::hex << c.in;
}

// 257 is 0x101, whose low byte is 1, so it is lit; 256 is 0x100 with low byte 0, so it is not. The
// value 2 shows that a nonzero low byte alone is not enough.
TEST(ScreenBridge, OnlyTheLowByteOfTheLedWordCounts) {
  EXPECT_TRUE(director::DriveLedLit(1));
  EXPECT_TRUE(director::DriveLedLit(257));
  EXPECT_FALSE(director::DriveLedLit(2));
  EXPECT_FALSE(director::DriveLedLit(0));
  EXPECT_FALSE(director::DriveLedLit(256));
}

// The frame is 384 pixels wide but a bitmap row holds 512, so the two need different strides. The
// bitmap starts as 0xDEADBEEF, which makes pixels that were never written recognisable.
struct Buffers {
  std::vector<uint8_t> Frame = std::vector<uint8_t>(SharedFrameBytes, 0);
  std::vector<uint32_t> Palette = std::vector<uint32_t>(256, 0);
  std::vector<uint32_t> Bitmap = std::vector<uint32_t>(512 * 256, 0xDEADBEEF);
  uint32_t Pixel(int row, int column) const { return Bitmap[row * 512 + column]; }
};

TEST(ScreenBridge, AZeroFrameTakesPaletteEntryZeroAndItsColourIsTheMean) {
  Buffers b;
  const uint8_t entry[4] = {0x10, 0x20, 0x30, 0xFF};  // blue, green, red, x as the block holds it
  // On a little-endian machine these bytes read as 0xFF302010; swapped, they become 0x00102030,
  // stored as 30 20 10 00, which is what the pixel checks below expect.
  std::memcpy(b.Palette.data(), entry, 4);
  const director::TMeanColour mean =
      director::ConvertFrame(b.Frame.data(), b.Palette.data(), b.Bitmap.data());
  uint8_t pixel[4];
  const uint32_t value = b.Pixel(100, 200);
  std::memcpy(pixel, &value, 4);
  EXPECT_EQ(pixel[0], 0x30);
  EXPECT_EQ(pixel[1], 0x20);
  EXPECT_EQ(pixel[2], 0x10);
  EXPECT_EQ(pixel[3], 0x00);
  // The mean keeps the colours' real meaning: red comes from the palette's third byte, 0x30, and
  // blue from its first, 0x10.
  EXPECT_FLOAT_EQ(mean.Red, 0x30 / 255.0f);
  EXPECT_FLOAT_EQ(mean.Green, 0x20 / 255.0f);
  EXPECT_FLOAT_EQ(mean.Blue, 0x10 / 255.0f);
  EXPECT_EQ(mean.Alpha, 0.0f);
  EXPECT_EQ(b.Pixel(0, 384), 0xDEADBEEFu);  // columns 384 and on are never written
  EXPECT_EQ(b.Pixel(255, 511), 0xDEADBEEFu);
}

// Frame rows 3 to 258 are shown, 256 in all, and row y lands on bitmap row 258 - y: row 3 on 255
// and row 258 on 0. Each marker has its own palette entry, so its colour tells where it went;
// 0x000001 appears as 0x010000 after the swap.
TEST(ScreenBridge, RowsStandUpsideDownOnTheBitmap) {
  Buffers b;
  b.Palette[1] = 0x000001;
  b.Palette[2] = 0x000002;
  b.Palette[3] = 0x000003;
  b.Palette[4] = 0x000004;
  b.Frame[3 * 384 + 0] = 1;      // first shown row, first column
  b.Frame[258 * 384 + 383] = 2;  // last shown row, last column
  b.Frame[2 * 384 + 5] = 3;      // above the shown rows
  b.Frame[259 * 384 + 5] = 4;    // below them
  director::ConvertFrame(b.Frame.data(), b.Palette.data(), b.Bitmap.data());
  EXPECT_EQ(b.Pixel(255, 0), 0x010000u);
  EXPECT_EQ(b.Pixel(0, 383), 0x020000u);
  for (uint32_t pixel : b.Bitmap) {
    EXPECT_NE(pixel, 0x030000u);
    EXPECT_NE(pixel, 0x040000u);
  }
}

TEST(ScreenBridge, TheMeanIsOverAllShownPixels) {
  Buffers b;
  b.Palette[1] = 0x00FFFFFF;
  // Rows 3 to 130 are 128 of the 256 shown rows, and the rest use black entry 0, so each channel
  // averages exactly one half.
  for (int y = 3; y < 3 + 128; ++y) std::memset(&b.Frame[y * 384], 1, 384);  // the top half white
  const director::TMeanColour mean =
      director::ConvertFrame(b.Frame.data(), b.Palette.data(), b.Bitmap.data());
  EXPECT_FLOAT_EQ(mean.Red, 0.5f);
  EXPECT_FLOAT_EQ(mean.Green, 0.5f);
  EXPECT_FLOAT_EQ(mean.Blue, 0.5f);
}

// Through the real library and the real named block: what a writer puts in, the show pulls out.
TEST(ScreenBridge, PullReadsFrameColourTableAndLedWordFromTheSharedBlock) {
  ASSERT_NE(GetSharedMem, nullptr);
  auto setShared = reinterpret_cast<TSetSharedMem>(SharedMemLoader->FindExport("SetSharedMem"));
  ASSERT_NE(setShared, nullptr);
  std::vector<uint8_t> frame(SharedFrameBytes);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i % 16);
  std::vector<uint32_t> colours(256);
  // The factor is at most 15, so no byte exceeds 45 and none carries into its neighbour.
  for (int i = 0; i < 256; ++i) colours[i] = 0x00010203u * static_cast<uint32_t>(i % 16);
  const uint32_t leds[4] = {257, 0, 0, 0};
  setShared(frame.data(), SharedFrameBytes, SharedFrameOffset);
  setShared(colours.data(), SharedColourTableBytes, SharedColourTableOffset);
  setShared(leds, sizeof leds, SharedLedOffset);

  Buffers b;
  uint32_t led = 0;
  // The copy is raw: colours arrive unswapped and the LED word arrives as 257, to be judged by
  // DriveLedLit afterwards.
  director::ReadSharedBlock(GetSharedMem, b.Frame.data(), b.Palette.data(), led);
  EXPECT_EQ(b.Frame, frame);
  EXPECT_EQ(b.Palette, colours);
  EXPECT_EQ(led, 257u);
  EXPECT_TRUE(director::DriveLedLit(led));
}

// A null reader is allowed and must leave the frame and the LED word as they were, so the last
// picture stays.
TEST(ScreenBridge, WithoutAReaderThePullKeepsWhatItHad) {
  Buffers b;
  b.Frame[7] = 9;
  uint32_t led = 1;
  director::ReadSharedBlock(nullptr, b.Frame.data(), b.Palette.data(), led);
  EXPECT_EQ(b.Frame[7], 9);
  EXPECT_EQ(led, 1u);
}

}  // namespace
