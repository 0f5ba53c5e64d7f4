#include "emulator/c64emu/Publisher.h"

#include "emulator/FrameOutput.h"
#include "loader/MemoryStream.h"

namespace c64emu {

bool Publisher::Load(const std::string& path, std::string& error) {
  TMemoryStream stream;
  if (!stream.LoadFromFile(path)) {
    error = "Can't read '" + path + "'.";
    return false;
  }
  if (!loader_.Load(&stream)) {
    error = "'" + path + "' is not a library this program can load, or it could not open the shared block.";
    return false;
  }
  setSharedMem_ = reinterpret_cast<TSetSharedMem>(loader_.FindExport("SetSharedMem"));
  if (setSharedMem_ == nullptr) {
    error = "'" + path + "' has no SetSharedMem.";
    return false;
  }
  colours_ = emulator::PublishedColourTable();
  return true;
}

void Publisher::Unload() {
  setSharedMem_ = nullptr;
  loader_.Unload();
}

void Publisher::Publish(const uint8_t* frame, bool drive8Lit) {
  if (setSharedMem_ == nullptr) return;
  const int32_t leds[SharedLedCount] = {drive8Lit ? 1 : 0, 0, 0, 0};
  setSharedMem_(frame, SharedFrameBytes, SharedFrameOffset);
  setSharedMem_(colours_.data(), SharedColourTableBytes, SharedColourTableOffset);
  setSharedMem_(leds, SharedLedBytes, SharedLedOffset);
}

}  // namespace c64emu
