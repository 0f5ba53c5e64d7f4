// A show-like process: links the sharedthing unit, which loads the embedded library before
// main and binds GetSharedMem. The mapping name prefix comes from the environment.
//
//   SharedThingShowProbe check-zero      exit 0 when the whole block reads as zeros
//   SharedThingShowProbe check-pattern   exit 0 when it holds what SharedThingPeer wrote
// Exit 2 when GetSharedMem is not bound.
#include <cstring>
#include <string>

#include "loader/sharedthing.h"
#include "tests/loader/SharedBlockPattern.h"

int main(int argc, char** argv) {
  if (argc != 2) return 64;
  std::string mode = argv[1];
  if (GetSharedMem == nullptr) return 2;

  if (mode == "check-zero") {
    std::vector<uint8_t> block(SharedBlockSize, 0xFF);
    GetSharedMem(block.data(), SharedBlockSize, 0);
    for (uint8_t byte : block)
      if (byte != 0) return 1;
    return 0;
  }
  if (mode == "check-pattern") {
    // The show's three reads of a frame: picture, colour table, drive 8's LED word.
    std::vector<uint8_t> frame(FrameBytes);
    std::vector<uint32_t> colours(256);
    int32_t driveEight = -1;
    GetSharedMem(frame.data(), FrameBytes, FrameOffset);
    GetSharedMem(colours.data(), ColourTableBytes, ColourTableOffset);
    GetSharedMem(&driveEight, 4, LedOffset);
    bool same = frame == PatternFrame() && colours == PatternColourTable() && driveEight == PatternLeds()[0];
    return same ? 0 : 1;
  }
  return 64;
}
