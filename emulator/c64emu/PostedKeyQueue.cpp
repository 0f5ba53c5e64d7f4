#include "emulator/c64emu/PostedKeyQueue.h"

namespace c64emu {

PostedKeyQueue::PostedKeyQueue() {
  KeyDownFrame.fill(-1000);
  KeyUpFrame.fill(-1000);
}

// Whether the message may be handled in this frame; if so, its key's change is noted.
bool PostedKeyQueue::MayGo(const PostedMessage& m) {
  const size_t key = m.WParam & 0xFF;
  const bool up = m.Message == platform::WM_KEYUP || m.Message == platform::WM_SYSKEYUP;
  const bool down = (m.Message == platform::WM_KEYDOWN || m.Message == platform::WM_SYSKEYDOWN) &&
                    !(uint64_t(m.LParam) >> 30 & 1);
  if (up && Frame - KeyDownFrame[key] < emulator::KeyDownFrames) return false;
  if (down && Frame - KeyUpFrame[key] < emulator::KeyUpFrames) return false;
  if (up) KeyUpFrame[key] = Frame;
  if (down) KeyDownFrame[key] = Frame;
  return true;
}

PostedMessage PostedKeyQueue::Pop() {
  PostedMessage message = Pending[Head];
  Head = (Head + 1) % Capacity;
  --Count;
  return message;
}

}  // namespace c64emu
