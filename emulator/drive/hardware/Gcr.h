#pragma once
// The 1541's group code: every 4 bits are written as 5, so that no more than two zero bits
// follow each other on the disk and ten one bits in a row (a SYNC mark) never occur in data.
// Four bytes become five.
#include <cstdint>

namespace emulator::gcr {

// The 5-bit code of each nybble, and the nybble of each code (-1: not a code).
extern const uint8_t Encode[16];
extern const int8_t Decode[32];

// 4 bytes -> 5 GCR bytes.
void EncodeGroup(const uint8_t* in, uint8_t* out);
// 5 GCR bytes -> 4 bytes; false when a code is not one of the sixteen (the bytes are still
// filled, with zero for the bad nybbles).
bool DecodeGroup(const uint8_t* in, uint8_t* out);

}  // namespace emulator::gcr
