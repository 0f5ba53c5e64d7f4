#include "emulator/c64emu/Speed.h"

#include <atomic>

namespace c64emu {
namespace {

std::atomic<bool> warping{false};  // read by the sound thread

}  // namespace

bool IsWarping() {
  return warping.load(std::memory_order_relaxed);
}

void SetWarping(bool value) {
  warping.store(value, std::memory_order_relaxed);
}

}  // namespace c64emu
