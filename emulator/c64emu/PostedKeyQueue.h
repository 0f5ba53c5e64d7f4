#pragma once
// Posted messages wait here so that every key stays down long enough for the C64's keyboard
// scan to see it, even when a sender posts a whole burst at once (a show that fell behind
// posts all the keys that came due in one go): a key-up is held back until its key has been
// down KeyDownFrames, a key-down until the same key has been up KeyUpFrames, and everything
// behind a held-back message waits with it, so the order stays as posted. No allocation.
#include <array>
#include <cstddef>
#include <cstdint>

#include "emulator/Keyboard.h"
#include "platform/WinTypes.h"

namespace c64emu {

struct PostedMessage {
  platform::UINT Message;
  platform::WPARAM WParam;
  platform::LPARAM LParam;
};

class PostedKeyQueue {
 public:
  static constexpr size_t Capacity = 4096;

  PostedKeyQueue();

  // Adds a message. When the queue is full, the oldest messages go to `handle` at once.
  template <class Handle>
  void Post(const PostedMessage& message, Handle&& handle) {
    if (Count == Capacity) HandleDue(handle);
    if (Count == Capacity) handle(Pop());
    Pending[(Head + Count) % Capacity] = message;
    ++Count;
  }

  // Hands every message that may go now to `handle`, in order; call once at the start of
  // each frame, with the frame's number.
  template <class Handle>
  void HandleDue(int64_t frame, Handle&& handle) {
    Frame = frame;
    HandleDue(handle);
  }

  size_t Waiting() const { return Count; }

 private:
  template <class Handle>
  void HandleDue(Handle& handle) {
    while (Count > 0 && MayGo(Pending[Head])) handle(Pop());
  }
  bool MayGo(const PostedMessage& message);
  PostedMessage Pop();

  std::array<PostedMessage, Capacity> Pending{};
  size_t Head = 0, Count = 0;
  int64_t Frame = 0;
  std::array<int64_t, 256> KeyDownFrame{}, KeyUpFrame{};  // by virtual-key code
};

}  // namespace c64emu
