/* The shared block's layout: where the emulator publishes its picture, colour table and drive
 * LEDs, and where the show reads them. The offsets are the whole protocol (no header, no
 * version), so every side takes them from here: sharedthing.c (C, built by the cross
 * compiler), the loader side and the emulator. All multi-byte values are little-endian. */
#ifndef C64SHOW_SHARED_BLOCK_LAYOUT_H
#define C64SHOW_SHARED_BLOCK_LAYOUT_H

#ifdef __cplusplus
#include <cstdint>
#define SHARED_BLOCK_CONSTANT inline constexpr
#else
#include <stdint.h>
#define SHARED_BLOCK_CONSTANT static const
#endif

SHARED_BLOCK_CONSTANT uint32_t SharedBlockSize = 4194304u; /* 0x400000 */

/* 272 rows of 384 pixel values, top row first; each selects an entry of the colour table. */
SHARED_BLOCK_CONSTANT uint32_t SharedFrameWidth = 384u;
SHARED_BLOCK_CONSTANT uint32_t SharedFrameHeight = 272u;
SHARED_BLOCK_CONSTANT uint32_t SharedFrameOffset = 0u;
SHARED_BLOCK_CONSTANT uint32_t SharedFrameBytes = 104448u; /* 384 x 272 */

/* 256 entries 0x00RRGGBB (bytes blue, green, red, 0); entry v repeats entry v mod 16. */
SHARED_BLOCK_CONSTANT uint32_t SharedColourTableOffset = 104448u; /* 0x19800 */
SHARED_BLOCK_CONSTANT uint32_t SharedColourTableEntries = 256u;
SHARED_BLOCK_CONSTANT uint32_t SharedColourTableBytes = 1024u;

/* Four signed 32-bit LED words, drives 8 to 11: 0 dark, 1 lit. The 4 bytes before them stay 0. */
SHARED_BLOCK_CONSTANT uint32_t SharedLedOffset = 105476u; /* 0x19C04 */
SHARED_BLOCK_CONSTANT uint32_t SharedLedCount = 4u;
SHARED_BLOCK_CONSTANT uint32_t SharedLedBytes = 16u;

/* The C64's sixteen colours as 0xRRGGBB, indexed by colour number: the first 16 entries of the
 * colour table the emulator publishes. */
SHARED_BLOCK_CONSTANT uint32_t SharedPalette[16] = {
    0x000000u, 0xFFFFFFu, 0x990000u, 0x00FFCCu, 0xCC00CCu, 0x44CC44u, 0x110099u, 0xFFFF00u,
    0xAA5500u, 0x663300u, 0xFF6666u, 0x404040u, 0x808080u, 0x66FF66u, 0x7777FFu, 0xC0C0C0u,
};

#undef SHARED_BLOCK_CONSTANT

#ifdef __cplusplus
static_assert(SharedFrameBytes == SharedFrameWidth * SharedFrameHeight);
static_assert(SharedColourTableOffset == SharedFrameOffset + SharedFrameBytes);
static_assert(SharedColourTableBytes == SharedColourTableEntries * 4);
static_assert(SharedLedOffset == SharedColourTableOffset + SharedColourTableBytes + 4);
static_assert(SharedLedBytes == SharedLedCount * 4);
static_assert(SharedLedOffset + SharedLedBytes <= SharedBlockSize);
#endif

#endif
