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
    if (count_ == Capacity) HandleDue(handle);
    if (count_ == Capacity) handle(Pop());
    pending_[(head_ + count_) % Capacity] = message;
    ++count_;
  }

  // Hands every message that may go now to `handle`, in order; call once at the start of
  // each frame, with the frame's number.
  template <class Handle>
  void HandleDue(int64_t frame, Handle&& handle) {
    frame_ = frame;
    HandleDue(handle);
  }

  size_t Waiting() const { return count_; }

 private:
  template <class Handle>
  void HandleDue(Handle& handle) {
    while (count_ > 0 && MayGo(pending_[head_])) handle(Pop());
  }
  bool MayGo(const PostedMessage& message);
  PostedMessage Pop();

  std::array<PostedMessage, Capacity> pending_{};
  size_t head_ = 0, count_ = 0;
  int64_t frame_ = 0;
  std::array<int64_t, 256> keyDownFrame_{}, keyUpFrame_{};  // by virtual-key code
};

}  // namespace c64emu
