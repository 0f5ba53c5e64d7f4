// An emulator-like process: loads sharedthing.dll from disk with our loader, as the emulator
// does, and writes into the shared block. The mapping name prefix comes from the environment.
//
//   SharedThingPeer <dll> write-hold   write a frame, colour table and LEDs, print "written",
//                                      keep the block open until stdin ends
//   SharedThingPeer <dll> check-zero   exit 0 when the whole block reads as zeros
// Exit 2 when the library does not load.
#include <cstdio>
#include <cstring>
#include <string>

#include "loader/DLLLoader.h"
#include "tests/loader/SharedBlockPattern.h"

int main(int argc, char** argv) {
  if (argc != 3) return 64;
  std::string mode = argv[2];
  TMemoryStream stream;
  TDLLLoader loader;
  if (!stream.LoadFromFile(argv[1]) || !loader.Load(&stream)) return 2;
  auto get = reinterpret_cast<TGetSharedMem>(loader.FindExport("GetSharedMem"));
  auto set = reinterpret_cast<TSetSharedMem>(loader.FindExport("SetSharedMem"));
  if (get == nullptr || set == nullptr) return 2;

  if (mode == "check-zero") {
    std::vector<uint8_t> block(SharedBlockSize, 0xFF);
    get(block.data(), SharedBlockSize, 0);
    for (uint8_t byte : block)
      if (byte != 0) return 1;
    return 0;
  }
  if (mode == "write-hold") {
    std::vector<uint8_t> frame = PatternFrame();
    std::vector<uint32_t> colours = PatternColourTable();
    std::vector<int32_t> leds = PatternLeds();
    set(frame.data(), FrameBytes, FrameOffset);
    set(colours.data(), ColourTableBytes, ColourTableOffset);
    set(leds.data(), LedBytes, LedOffset);
    std::printf("written\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) {}
    return 0;  // the loader unloads the library, which closes the block
  }
  return 64;
}
