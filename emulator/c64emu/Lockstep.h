#pragma once
// Lockstep: a starter that records the C64 rather than watching it live runs it frame by frame,
// so that the same inputs give the same pictures. It starts the program with
// `--lockstep CLASS`; the program then runs no frame on its own clock. Each LockstepStepMessage
// posted to "Frodo" runs WParam frames (every message posted before it is taken first) and
// publishes each; then LockstepDoneMessage goes to the window CLASS with the number of frames
// run so far in WParam and the number of messages refused so far in LParam. Only the process
// that started the program steers it: the messages of any other are refused (the kernel names
// each message's sender), so that nothing else can change what is recorded.
#include "platform/WinTypes.h"

namespace c64emu {

inline constexpr const char* LockstepArgument = "--lockstep";
// In the range of messages private to an application (WM_APP and up).
inline constexpr platform::UINT LockstepStepMessage = 0x8000 + 0x64;
inline constexpr platform::UINT LockstepDoneMessage = 0x8000 + 0x65;
// At most this many frames for one step: a bad WParam cannot stall the program for long.
inline constexpr platform::WPARAM LockstepMaxFrames = 500;

}  // namespace c64emu
