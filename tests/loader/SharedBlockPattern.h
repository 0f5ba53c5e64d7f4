/*
 * Computes the same frame, colour table and LED words in the writing and the reading process, so
 * neither has to send the other its expectation.
 */
#pragma once
// What the emulator-like peer writes into the shared block, for the reading side to check.
#include <cstdint>
#include <vector>

#include "loader/SharedBlock.h"

constexpr uint32_t FrameOffset = SharedFrameOffset, FrameBytes = SharedFrameBytes;
constexpr uint32_t ColourTableOffset = SharedColourTableOffset;
constexpr uint32_t ColourTableBytes = SharedColourTableBytes;
constexpr uint32_t LedOffset = SharedLedOffset, LedBytes = SharedLedBytes;

inline std::vector<uint8_t> PatternFrame() {
  std::vector<uint8_t> frame(FrameBytes);
  // Rows are 384 bytes wide: index 399 is row 1, column 15, and gives 16 % 16 = 0.
  for (uint32_t i = 0; i < FrameBytes; i++) frame[i] = uint8_t((i / 384 + i % 384) % 16);
  return frame;
}

inline std::vector<uint32_t> PatternColourTable() {
  std::vector<uint32_t> table(256);
  for (uint32_t v = 0; v < 256; v++) table[v] = 0x00102030u * (v % 16);
  return table;
}

inline std::vector<int32_t> PatternLeds() {
  return {1, 0, 1, 0};
}
