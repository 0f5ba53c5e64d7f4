/*
 * Copies the shared block out and turns its indexed picture into bitmap pixels and a mean colour.
 * ConvertFrame expects a palette as ReadSharedBlock delivers it: the swap is done in place, so a
 * second pass would exchange red and blue back.
 */
#include "director/ScreenBridge.h"

namespace director {

TMeanColour ConvertFrame(const uint8_t* frame, uint32_t* palette, uint32_t* bitmap) {
  for (int i = 0; i < PaletteEntries; ++i) palette[i] = SwapRedBlue(palette[i]);
  // A channel sums to at most 384 x 256 x 255 = 25,067,520, which fits 32 bits.
  uint32_t red = 0, green = 0, blue = 0, count = 0;
  const int lastRow = FirstShownRow + ScreenBitmapHeight - 1;  // 258
  for (int y = FirstShownRow; y <= lastRow; ++y) {
    const uint8_t* source = frame + y * SharedFrameWidth;
    // Source row 3 goes to bitmap row 255 and row 258 to row 0.
    uint32_t* target = bitmap + (lastRow - y) * ScreenBitmapWidth;
    for (uint32_t x = 0; x < SharedFrameWidth; ++x) {
      const uint32_t pixel = palette[source[x]];
      target[x] = pixel;
      red += pixel & 0xFF;
      green += (pixel >> 8) & 0xFF;
      blue += (pixel >> 16) & 0xFF;
      ++count;
    }
  }
  TMeanColour mean;
  mean.Red = static_cast<float>(static_cast<double>(red) / count / 255.0);
  mean.Green = static_cast<float>(static_cast<double>(green) / count / 255.0);
  mean.Blue = static_cast<float>(static_cast<double>(blue) / count / 255.0);
  return mean;
}

void ReadSharedBlock(TGetSharedMem get, uint8_t* frame, uint32_t* palette, uint32_t& driveLed) {
  if (get == nullptr) return;
  get(frame, SharedFrameBytes, SharedFrameOffset);
  get(palette, SharedColourTableBytes, SharedColourTableOffset);
  get(&driveLed, sizeof driveLed, SharedLedOffset);
}

}  // namespace director
