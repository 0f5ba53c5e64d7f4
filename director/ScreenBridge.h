#pragma once
// The emulator's picture on the monitor: the palette-indexed frame from the shared block becomes
// a 512 x 256 RGBA bitmap (row 0 at the bottom), whose mean colour lights the scene.
#include <cstdint>

#include "loader/SharedBlock.h"

namespace director {

constexpr int ScreenBitmapWidth = 512;
constexpr int ScreenBitmapHeight = 256;
constexpr int FirstShownRow = 3;  // source rows 3 to 258 are shown
constexpr int PaletteEntries = 256;

struct TMeanColour {
  float Red = 0, Green = 0, Blue = 0, Alpha = 0;
};

// Blue, green, red, x in memory becomes red, green, blue, 0.
constexpr uint32_t SwapRedBlue(uint32_t entry) {
  return ((entry >> 16) & 0xFF) | (entry & 0xFF00) | ((entry & 0xFF) << 16);
}

// The LED is lit when the low byte of its word is 1.
constexpr bool DriveLedLit(uint32_t driveLed) {
  return (driveLed & 0xFF) == 1;
}

// Converts `palette` in place, writes source rows 3..258 of `frame` upside down into columns
// 0..383 of `bitmap` (512 x 256 pixels) and returns the mean colour of what it wrote
// (channels 0..1, alpha 0). Columns 384..511 are left as they are.
TMeanColour ConvertFrame(const uint8_t* frame, uint32_t* palette, uint32_t* bitmap);

// Copies frame, palette and LED word out of the shared block; with no reader bound they keep
// what they held.
void ReadSharedBlock(TGetSharedMem get, uint8_t* frame, uint32_t* palette, uint32_t& driveLed);

}  // namespace director
