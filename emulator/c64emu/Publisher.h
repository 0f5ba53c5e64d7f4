#pragma once
// Publishes the picture through sharedthing.dll, loaded from the working directory with our
// own loader: after every frame, the frame, the colour table and the four drive LED words,
// with three SetSharedMem calls in that order.
#include <array>
#include <cstdint>
#include <string>

#include "loader/DLLLoader.h"
#include "loader/SharedBlock.h"

namespace c64emu {

class Publisher {
 public:
  // False with a message when the library cannot be read, loaded or has no SetSharedMem.
  bool Load(const std::string& path, std::string* error);
  void Unload();
  // frame: SharedFrameBytes colour numbers. Allocates nothing.
  void Publish(const uint8_t* frame, bool drive8Lit);

 private:
  TDLLLoader Loader;
  TSetSharedMem FSetSharedMem = nullptr;
  std::array<uint32_t, SharedColourTableEntries> Colours{};
};

}  // namespace c64emu
