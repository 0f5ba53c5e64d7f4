#pragma once
// A small XM whose song is enormous: pattern loops (E6x) nested over several channels, each
// looping 15 times, so that the song runs through 16^depth row states before it ends, and many
// channels, so that every tick costs. Test code only.
#include <cstdint>
#include <vector>

namespace nestedloop {

std::vector<uint8_t> BuildXMFile(int channels, int depth);

}  // namespace nestedloop
