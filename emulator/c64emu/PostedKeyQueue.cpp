#include "emulator/c64emu/PostedKeyQueue.h"

namespace c64emu {

PostedKeyQueue::PostedKeyQueue() {
  keyDownFrame_.fill(-1000);
  keyUpFrame_.fill(-1000);
}

// Whether the message may be handled in this frame; if so, its key's change is noted.
bool PostedKeyQueue::MayGo(const PostedMessage& m) {
  const size_t key = m.WParam & 0xFF;
  const bool up = m.Message == platform::WM_KEYUP || m.Message == platform::WM_SYSKEYUP;
  const bool down = (m.Message == platform::WM_KEYDOWN || m.Message == platform::WM_SYSKEYDOWN) &&
                    !(uint64_t(m.LParam) >> 30 & 1);
  if (up && frame_ - keyDownFrame_[key] < emulator::KeyDownFrames) return false;
  if (down && frame_ - keyUpFrame_[key] < emulator::KeyUpFrames) return false;
  if (up) keyUpFrame_[key] = frame_;
  if (down) keyDownFrame_[key] = frame_;
  return true;
}

PostedMessage PostedKeyQueue::Pop() {
  PostedMessage message = pending_[head_];
  head_ = (head_ + 1) % Capacity;
  --count_;
  return message;
}

}  // namespace c64emu
