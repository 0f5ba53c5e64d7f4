#pragma once
// The shared block that the emulator writes and the show reads, through sharedthing.dll's
// two copy functions. The offsets are the whole protocol: there is no header or version.
#include <cstdint>

#include "loader/WinApi.h"

constexpr uint32_t SharedBlockSize = 0x400000;

// 272 rows of 384 pixel values, top row first; each selects an entry of the colour table.
constexpr uint32_t SharedFrameWidth = 384;
constexpr uint32_t SharedFrameHeight = 272;
constexpr uint32_t SharedFrameOffset = 0;
constexpr uint32_t SharedFrameBytes = SharedFrameWidth * SharedFrameHeight;  // 104448

// 256 entries 0x00RRGGBB; entry v repeats entry v mod 16.
constexpr uint32_t SharedColourTableOffset = 104448;
constexpr uint32_t SharedColourTableBytes = 1024;

// Four 32-bit LED words, drives 8 to 11: 0 dark, 1 lit. The 4 bytes before them stay 0.
constexpr uint32_t SharedLedOffset = 105476;
constexpr uint32_t SharedLedBytes = 16;

// sharedthing.dll's exports. Neither checks its arguments: Offset + Count stays within
// SharedBlockSize.
using TGetSharedMem = void(WINAPI_CALL*)(void* Destination, uint32_t Count, uint32_t Offset);
using TSetSharedMem = void(WINAPI_CALL*)(const void* Source, uint32_t Count, uint32_t Offset);
