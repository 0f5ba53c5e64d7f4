#pragma once
// A dense multi-channel song made entirely here: looped, ping-pong, one-shot and stereo
// samples in 8 and 16 bits, a note on most rows of every channel, volume and panning changes,
// vibrato, slides and the resonant filter. Used by the player tests and the benchmark.
#include <cstdint>
#include <vector>

#include "player/testsong/ModuleWriter.h"

namespace densesong {

// The song with `channels` channels (8..16 makes sense) and `orders` order positions.
modwriter::Song Build(int channels = 12, int orders = 6);
// The same as an XM file.
std::vector<uint8_t> BuildXMFile(int channels = 12, int orders = 6);

}  // namespace densesong
