#pragma once
// The G64 format: a disk as the bit stream of each half track, so that tracks a D64 cannot
// hold (other sector counts or lengths, protection marks) survive. Layout: "GCR-1541",
// version 0, the number of half tracks (up to 84), the largest track size (16 bits, little
// endian), then a 32-bit offset per half track (0: none) and a 32-bit speed zone per half
// track (0-3; larger values point to a map of zones per byte, which we read as the track's
// standard zone); at each offset a 16-bit length and the track's bytes.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "emulator/drive/hardware/GcrDisk.h"

namespace emulator {

// Fills `disk` from a G64 file's bytes. Bad input (wrong signature, a table or track outside
// the file, an empty or too long track) gives false with a message and leaves `disk` as it was.
bool ReadG64(std::span<const uint8_t> bytes, GcrDisk& disk, std::string* error);
// The G64 file of a disk: 84 half tracks, each track in a slot of the largest track's size.
std::vector<uint8_t> WriteG64(const GcrDisk& disk);
// True when the bytes start with the G64 signature.
bool LooksLikeG64(std::span<const uint8_t> bytes);

}  // namespace emulator
