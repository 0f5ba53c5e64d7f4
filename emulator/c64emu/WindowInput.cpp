/*
 * Appends window keys to a fixed ring that HandOn empties from Head.
 */
#include "emulator/c64emu/WindowInput.h"

namespace c64emu {

bool WindowInput::Add(const WindowKey& key) {
  if (Count == Capacity) return false;
  Keys[(Head + Count) % Capacity] = key;
  ++Count;
  return true;
}

}  // namespace c64emu
