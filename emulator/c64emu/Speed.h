#pragma once
// Whether the emulator runs in warp (as fast as the host can) just now: sound output asks
// this each time it fills its buffer, and stays silent while it is true.
namespace c64emu {

bool IsWarping();
void SetWarping(bool warping);

}  // namespace c64emu
