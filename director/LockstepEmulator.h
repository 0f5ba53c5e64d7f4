#pragma once
// The show's side of the emulator's lockstep mode (emulator/c64emu/Lockstep.h): an endpoint
// for the emulator's answers, and stepping it on to a given frame. Answers count only from the
// emulator process itself.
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

  // Asks the emulator to run on until it has run `frames` frames in all, without waiting for
  // it; false when it cannot be asked (gone).
  bool Ask(platform::HWND emulator, int64_t frames);
  // Waits until every frame asked for has been run and published. False when the emulator
  // ended or `cancelled` said so while it was waited for.
  bool Await(platform::Process& process, const std::function<bool()>& cancelled);
  // Both: the emulator stands at `frames` when this returns true.
  bool RunTo(platform::HWND emulator, platform::Process& process, int64_t frames,
             const std::function<bool()>& cancelled) {
    return Ask(emulator, frames) && Await(process, cancelled);
  }
  int64_t Frames() const { return FFrames; }
  // Messages of other processes refused so far, here and by the emulator: something tried to
  // steer the recording.
  int64_t Refused() const { return FRefusedHere + FRefusedByEmulator; }

 private:
  bool AwaitAnswer(platform::Process& process, const std::function<bool()>& cancelled);

  platform::WindowEndpoint FReplies;
  int64_t FFrames = 0;  // run and published
  int64_t FAsked = 0;   // asked for
  int64_t FRefusedHere = 0, FRefusedByEmulator = 0;
};

}  // namespace director
