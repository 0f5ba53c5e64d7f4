#pragma once
// The show's side of the emulator's lockstep mode (emulator/c64emu/Lockstep.h): an endpoint
// for the emulator's answers, and stepping it on to a given frame.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Process.h"
#include "platform/WindowMessages.h"

namespace director {

inline constexpr const char* LockstepReplyClass = "c64show-lockstep";

class TLockstepEmulator {
 public:
  // The endpoint the emulator answers to; false when it cannot be made (another recording has it).
  bool Open();
  void Close() { FReplies.Close(); }
  // The arguments that start the emulator in lockstep with this endpoint.
  static std::vector<std::string> Arguments();

  // Runs the emulator on until it has run `frames` frames in all, each step answered before the
  // next is asked. False when the emulator ended or `cancelled` said so while it was waited for.
  bool RunTo(platform::HWND emulator, platform::Process& process, int64_t frames,
             const std::function<bool()>& cancelled);
  int64_t Frames() const { return FFrames; }

 private:
  bool AwaitAnswer(platform::Process& process, const std::function<bool()>& cancelled);

  platform::WindowEndpoint FReplies;
  int64_t FFrames = 0;
};

}  // namespace director
