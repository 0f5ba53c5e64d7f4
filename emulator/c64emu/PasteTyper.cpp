#include "emulator/c64emu/PasteTyper.h"

#include <algorithm>

namespace c64emu {

size_t PasteTyper::Add(const uint8_t* codes, size_t count) {
  const size_t taken = std::min(count, Capacity - Waiting.size());
  Waiting.insert(Waiting.end(), codes, codes + taken);
  return taken;
}

void PasteTyper::Frame(emulator::C64Board& board) {
  auto& ram = board.Memory.Ram;
  // Only an empty buffer is filled: the C64 never works on it then (a key typed in the window
  // meanwhile goes after the paste's).
  if (Waiting.empty() || ram[CountAddress] != 0) return;
  const size_t size = std::clamp<size_t>(ram[SizeAddress], 1, MaxBuffer);
  const size_t n = std::min(size, Waiting.size());
  for (size_t i = 0; i < n; ++i) {
    ram[BufferAddress + i] = Waiting.front();
    Waiting.pop_front();
  }
  ram[CountAddress] = uint8_t(n);
}

}  // namespace c64emu
