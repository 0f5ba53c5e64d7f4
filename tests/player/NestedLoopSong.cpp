#include "tests/player/NestedLoopSong.h"

#include "player/testsong/ModuleWriter.h"

namespace nestedloop {

std::vector<uint8_t> BuildXMFile(int channels, int depth) {
  modwriter::Song song;
  song.Channels = channels;
  modwriter::Pattern pattern;
  pattern.Rows = 2 * depth;
  // Channel k sets its loop start at row k and loops back from row 2 depth - 1 - k: channel 0
  // holds the outermost loop.
  for (int k = 0; k < depth; ++k) {
    pattern.Set(k, k, {0, 0, 0, 14, 0x60});
    pattern.Set(2 * depth - 1 - k, k, {0, 0, 0, 14, 0x6F});
  }
  song.Patterns = {pattern};
  return modwriter::BuildXM(song);
}

}  // namespace nestedloop
