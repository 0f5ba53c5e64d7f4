#pragma once
// The window's keys in the order the person typed them: key messages (by position) and typed
// characters (symbolic) take different ways to the C64's matrix (the posted-key queue and the
// key typer), each holding a key long enough for the C64 to see it. Here they wait their turn:
// a key message goes on once every character before it is typed, a character once every key
// message before it is through. No allocation.
#include <array>
#include <cstddef>

#include "emulator/c64emu/PostedKeyQueue.h"

namespace c64emu {

struct WindowKey {
  bool IsCharacter = false;
  char Character = 0;
  PostedMessage Message{};
};

class WindowInput {
 public:
  static constexpr size_t Capacity = 1024;

  // False when full (the key is dropped).
  bool Add(const WindowKey& key);
  // Hands on what may go now: `message` for key messages while `typerIdle` holds, `character`
  // for characters while `queueEmpty` holds (both asked again after each one).
  template <class TyperIdle, class QueueEmpty, class Message, class Character>
  void HandOn(TyperIdle&& typerIdle, QueueEmpty&& queueEmpty, Message&& message, Character&& character) {
    while (Count > 0) {
      const WindowKey& key = Keys[Head];
      if (key.IsCharacter ? !queueEmpty() : !typerIdle()) return;
      if (key.IsCharacter)
        character(key.Character);
      else
        message(key.Message);
      Head = (Head + 1) % Capacity;
      --Count;
    }
  }
  void Clear() { Head = Count = 0; }

 private:
  std::array<WindowKey, Capacity> Keys{};
  size_t Head = 0, Count = 0;
};

}  // namespace c64emu
