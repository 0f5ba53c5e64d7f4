#include "director/LockstepEmulator.h"

#include <poll.h>

#include <algorithm>

#include "director/EmulatorStart.h"
#include "emulator/c64emu/Lockstep.h"

namespace director {

bool TLockstepEmulator::Open() {
  FFrames = FAsked = FRefusedHere = FRefusedByEmulator = 0;
  return FReplies.Create(LockstepReplyClass);
}

std::vector<std::string> TLockstepEmulator::Arguments() {
  return {EmulatorHiddenArgument, c64emu::LockstepArgument, LockstepReplyClass};
}

bool TLockstepEmulator::Ask(platform::HWND emulator, int64_t frames) {
  // Steps are answered in order; a long way goes in several.
  while (FAsked < frames) {
    const auto step = static_cast<platform::WPARAM>(
        std::min<int64_t>(frames - FAsked, static_cast<int64_t>(c64emu::LockstepMaxFrames)));
    if (!platform::PostMessageA(emulator, c64emu::LockstepStepMessage, step, 0)) return false;
    FAsked += static_cast<int64_t>(step);
  }
  return true;
}

bool TLockstepEmulator::Await(platform::Process& process, const std::function<bool()>& cancelled) {
  while (FFrames < FAsked)
    if (!AwaitAnswer(process, cancelled)) return false;
  return true;
}

bool TLockstepEmulator::AwaitAnswer(platform::Process& process, const std::function<bool()>& cancelled) {
  for (;;) {
    while (std::optional<platform::WindowMessage> answer = FReplies.Poll()) {
      // Only the emulator this recording started answers; anything else is counted, not taken.
      if (answer->SenderPid != process.Pid()) {
        ++FRefusedHere;
        continue;
      }
      if (answer->Message != c64emu::LockstepDoneMessage) continue;
      FFrames = static_cast<int64_t>(answer->WParam);
      FRefusedByEmulator = std::max<int64_t>(FRefusedByEmulator, static_cast<int64_t>(answer->LParam));
      return true;
    }
    if (!process.Running() || (cancelled && cancelled())) return false;
    // Woken by the answer; the timeout only looks at the emulator and the quit flag again.
    pollfd wait{FReplies.Fd(), POLLIN, 0};
    if (wait.fd < 0) return false;
    poll(&wait, 1, 100);
  }
}

}  // namespace director
