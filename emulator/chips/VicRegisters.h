#pragma once
// The 6569 VIC-II's registers ($D000-$D02E, mirrored every 64 bytes) and their bits.
#include <cstdint>

namespace emulator::vic {

enum Register : uint8_t {
  SpriteX0 = 0x00,  // sprite n: X at 2n, Y at 2n + 1
  SpriteXMsb = 0x10,
  Control1 = 0x11,
  RasterCounter = 0x12,
  LightPenX = 0x13,
  LightPenY = 0x14,
  SpriteEnable = 0x15,
  Control2 = 0x16,
  SpriteYExpand = 0x17,
  MemoryPointers = 0x18,
  IrqStatus = 0x19,
  IrqEnable = 0x1A,
  SpritePriority = 0x1B,
  SpriteMulticolourSelect = 0x1C,
  SpriteXExpand = 0x1D,
  SpriteSpriteCollision = 0x1E,
  SpriteBackgroundCollision = 0x1F,
  BorderColour = 0x20,
  BackgroundColour0 = 0x21,  // to BackgroundColour0 + 3
  SpriteMulticolour0 = 0x25,
  SpriteMulticolour1 = 0x26,
  SpriteColour0 = 0x27,  // to SpriteColour0 + 7
  RegisterCount = 0x2F,  // $2F-$3F read $FF and ignore writes
  RegisterMask = 0x3F,
};

// Control1 ($D011).
constexpr uint8_t YScrollMask = 0x07;
constexpr uint8_t RowSelect25 = 0x08;  // RSEL: 25 rows (24 when clear)
constexpr uint8_t DisplayEnable = 0x10;
constexpr uint8_t BitmapMode = 0x20;
constexpr uint8_t ExtendedColourMode = 0x40;
constexpr uint8_t RasterBit8 = 0x80;
// Control2 ($D016).
constexpr uint8_t XScrollMask = 0x07;
constexpr uint8_t ColumnSelect40 = 0x08;  // CSEL: 40 columns (38 when clear)
constexpr uint8_t MulticolourMode = 0x10;
// MemoryPointers ($D018).
constexpr uint8_t VideoMatrixMask = 0xF0;
constexpr uint8_t CharacterBaseMask = 0x0E;
constexpr uint8_t BitmapBaseBit = 0x08;
// Colour registers hold a nibble.
constexpr uint8_t ColourMask = 0x0F;

}  // namespace emulator::vic
