/*
 * Converts whole groups through a 64-bit accumulator, because the 5-bit codes do not line up with
 * byte borders.
 */
#include "emulator/drive/hardware/Gcr.h"

namespace emulator::gcr {

const uint8_t Encode[16] = {0x0A, 0x0B, 0x12, 0x13, 0x0E, 0x0F, 0x16, 0x17,
                            0x09, 0x19, 0x1A, 0x1B, 0x0D, 0x1D, 0x1E, 0x15};

const int8_t Decode[32] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, 8,  0,  1,  -1, 12, 4,  5,
                           -1, -1, 2,  3,  -1, 15, 6,  7,  -1, 9,  10, 11, -1, 13, 14, -1};

void EncodeGroup(const uint8_t* in, uint8_t* out) {
  uint64_t bits = 0;
  for (int i = 0; i < 4; ++i) bits = bits << 10 | static_cast<uint64_t>(Encode[in[i] >> 4]) << 5 | Encode[in[i] & 15];
  // The last byte sits in the lowest bits, so the output is filled backwards.
  for (int i = 4; i >= 0; --i) {
    out[i] = static_cast<uint8_t>(bits);
    bits >>= 8;
  }
}

bool DecodeGroup(const uint8_t* in, uint8_t* out) {
  uint64_t bits = 0;
  for (int i = 0; i < 5; ++i) bits = bits << 8 | in[i];
  bool valid = true;
  for (int i = 0; i < 4; ++i) {
    // The high codes start at bits 35, 25, 15 and 5 of the 40, each low code five bits below.
    const int hi = Decode[(bits >> (35 - 10 * i)) & 31];
    const int lo = Decode[(bits >> (30 - 10 * i)) & 31];
    valid = valid && hi >= 0 && lo >= 0;
    out[i] = static_cast<uint8_t>((hi < 0 ? 0 : hi) << 4 | (lo < 0 ? 0 : lo));
  }
  return valid;
}

}  // namespace emulator::gcr
