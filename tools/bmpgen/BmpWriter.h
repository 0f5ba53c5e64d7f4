// BMP files as every common reader opens them: a 40-byte info header, rows bottom-up, either
// 32 bits per pixel (B, G, R, A) or 8 bits with a 256-entry palette.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bmpgen {

struct Rgba {
  uint8_t R = 0, G = 0, B = 0, A = 255;
};

// Pixels top row first.
std::vector<uint8_t> WriteBmp32(int width, int height, const std::vector<Rgba>& pixels);
std::vector<uint8_t> WriteBmp8(int width, int height, const std::vector<uint8_t>& indices,
                               const std::array<Rgba, 256>& palette);

}  // namespace bmpgen
