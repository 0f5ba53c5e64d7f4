#include "emulator/c64emu/Publisher.h"

#include "emulator/host/FrameOutput.h"
#include "loader/MemoryStream.h"

namespace c64emu {
namespace {

// sharedthing.dll has a few KiB; anything this large is not it.
constexpr size_t MaxLibraryBytes = size_t{16} << 20;

}  // namespace

bool Publisher::Load(const std::string& path, std::string* error) {
  TMemoryStream stream;
  std::string why;
  if (!stream.LoadFromFile(path, &why, MaxLibraryBytes)) {
    if (error) *error = "Can't read '" + path + "': " + why + ".";
    return false;
  }
  if (!Loader.Load(&stream)) {
    // A library that cannot open the shared block refuses at its entry point.
    if (error) *error = "Can't load '" + path + "': " + Loader.LoadError() + ".";
    return false;
  }
  FSetSharedMem = reinterpret_cast<TSetSharedMem>(Loader.FindExport("SetSharedMem"));
  if (FSetSharedMem == nullptr) {
    if (error) *error = "'" + path + "' has no SetSharedMem.";
    return false;
  }
  Colours = emulator::PublishedColourTable();
  return true;
}

void Publisher::Unload() {
  FSetSharedMem = nullptr;
  Loader.Unload();
}

void Publisher::Publish(const uint8_t* frame, bool drive8Lit) {
  if (FSetSharedMem == nullptr) return;
  const int32_t leds[SharedLedCount] = {drive8Lit ? 1 : 0, 0, 0, 0};
  FSetSharedMem(frame, SharedFrameBytes, SharedFrameOffset);
  FSetSharedMem(Colours.data(), SharedColourTableBytes, SharedColourTableOffset);
  FSetSharedMem(leds, SharedLedBytes, SharedLedOffset);
}

}  // namespace c64emu
