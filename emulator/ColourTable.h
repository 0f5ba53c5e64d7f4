#pragma once
// The C64's sixteen colours as 0xRRGGBB, indexed by colour number.
#include <array>
#include <cstdint>

namespace emulator {

inline constexpr std::array<uint32_t, 16> ColourTable = {
    0x000000, 0xFFFFFF, 0x990000, 0x00FFCC, 0xCC00CC, 0x44CC44, 0x110099, 0xFFFF00,
    0xAA5500, 0x663300, 0xFF6666, 0x404040, 0x808080, 0x66FF66, 0x7777FF, 0xC0C0C0,
};

}  // namespace emulator
