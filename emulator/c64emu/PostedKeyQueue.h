#pragma once
// Posted messages wait here so that every key stays down long enough for the C64's keyboard
// scan to see it, even when a sender posts a whole burst at once (a show that fell behind
// posts all the keys that came due in one go): a key-up is held back until its key has been
// down KeyDownFrames, a key-down until the same key has been up KeyUpFrames, and everything
// behind a held-back message waits with it, so the order stays as posted. A full queue takes
// no more: the rest waits in the endpoint, so no key is ever handled early. No allocation.
#include <array>
#include <cstddef>
#include <cstdint>

#include "emulator/chips/Keyboard.h"
#include "platform/WinTypes.h"

namespace c64emu {

struct PostedMessage {
  platform::UINT Message;
  platform::WPARAM WParam;
  platform::LPARAM LParam;
};

class PostedKeyQueue {
 public:
  // As many as a window's message queue holds.
  static constexpr size_t Capacity = 10000;

  // Messages taken from the endpoint in one frame: far more than typing uses up (a key takes
  // five frames), and few enough that a burst costs a frame almost nothing.
  static constexpr size_t TakenPerFrame = 256;

  PostedKeyQueue();

  // Adds a message; false (and nothing added) when the queue is full, so that the caller
  // leaves it, and everything after it, where it waits (the endpoint's queue).
  bool Post(const PostedMessage& message) {
    if (Count == Capacity) return false;
    Pending[(Head + Count) % Capacity] = message;
    ++Count;
    return true;
  }

  // Hands every message that may go now to `handle`, in order; call once at the start of
  // each frame, with the frame's number.
  template <class Handle>
  void HandleDue(int64_t frame, Handle&& handle) {
    Frame = frame;
    while (Count > 0 && MayGo(Pending[Head])) handle(Pop());
  }

  bool Full() const { return Count == Capacity; }
  size_t Waiting() const { return Count; }

 private:
  bool MayGo(const PostedMessage& message);
  PostedMessage Pop();

  std::array<PostedMessage, Capacity> Pending{};
  size_t Head = 0, Count = 0;
  int64_t Frame = 0;
  std::array<int64_t, 256> KeyDownFrame{}, KeyUpFrame{};  // by virtual-key code
};

}  // namespace c64emu
