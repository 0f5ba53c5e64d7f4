#pragma once
// Pasted text typed into the C64 as fast as its screen editor takes it: the characters go
// straight into the KERNAL's keyboard buffer ($0277, its count at $C6, its size at $0289),
// refilled whenever the C64 has taken everything out of it. RETURN included, a BASIC listing
// goes in line by line as if typed at many hundred characters a second. Programs that read the
// keyboard's matrix themselves see none of it (they get the keys typed in the window).
#include <cstddef>
#include <cstdint>
#include <deque>

#include "emulator/chips/C64Board.h"

namespace c64emu {

class PasteTyper {
 public:
  static constexpr uint16_t BufferAddress = 0x0277, CountAddress = 0xC6, SizeAddress = 0x0289;
  static constexpr size_t MaxBuffer = 10;  // the KERNAL's own buffer holds ten
  static constexpr size_t Capacity = 1 << 20;  // characters waiting; more of a paste is left out

  // Queues PETSCII codes; how many were taken.
  size_t Add(const uint8_t* codes, size_t count);
  // Once a frame, between frames: refills the C64's keyboard buffer when it is empty.
  void Frame(emulator::C64Board& board);
  bool Idle() const { return Waiting.empty(); }
  size_t Count() const { return Waiting.size(); }
  void Clear() { Waiting.clear(); }

 private:
  std::deque<uint8_t> Waiting;
};

}  // namespace c64emu
