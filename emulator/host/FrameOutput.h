#pragma once
// What a host does with the emulator's picture: turn the frame's colour numbers into RGB
// through the C64 colour table (the one the shared block carries), save it as a PNG, and read
// the text screen (the VIC's current video matrix) as 25 lines of 40 characters.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "emulator/chips/C64Board.h"
#include "sharedthing/SharedBlockLayout.h"

namespace emulator {

static_assert(Vic6569::FrameWidth == SharedFrameWidth && Vic6569::FrameHeight == SharedFrameHeight,
              "the VIC's frame is what the shared block carries");

inline constexpr int FramePixels = Vic6569::FrameWidth * Vic6569::FrameHeight;
inline constexpr int FrameRgbBytes = FramePixels * 3;

// The colour of a pixel value as 0xRRGGBB (only its low four bits count, as on the C64).
inline uint32_t ColourOf(uint8_t pixel) {
  return SharedPalette[pixel & 15];
}

// The 256-entry colour table as published in the shared block: entry v is entry v mod 16.
std::array<uint32_t, SharedColourTableEntries> PublishedColourTable();

// frame: FramePixels colour numbers (C64Board::Frame()); rgb: FrameRgbBytes bytes, written as
// R, G, B per pixel, rows top first. Allocates nothing.
void FrameToRgb(const uint8_t* frame, uint8_t* rgb);

// The frame as an RGB PNG file's bytes; empty when it cannot be encoded.
std::vector<uint8_t> EncodeFramePng(const uint8_t* frame);

// Writes the frame as an RGB PNG; false (and no file left) when it cannot be written whole.
bool WriteFramePng(const uint8_t* frame, const std::string& path);

// Writes all of `bytes` to `fd`; false with errno set when a write fails or writes nothing.
bool WriteWholeFile(int fd, const std::vector<uint8_t>& bytes);

// The text screen as 25 lines of 40 characters, each ending in '\n': letters, digits and
// punctuation as ASCII (reverse characters shown plain), graphics characters as '.'.
std::string ScreenText(const C64Board& board);

}  // namespace emulator
