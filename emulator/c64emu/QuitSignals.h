#pragma once
// Ctrl-C (SIGINT), SIGTERM and SIGHUP end the program at any moment: in the frame loop they ask
// it to stop, so that it cleans up; while a message box waits (nothing to clean up then) the
// program ends at once, the box with it.
#include <atomic>

namespace c64emu {

void InstallQuitSignals();
const std::atomic<bool>& QuitRequested();
// Asks to stop, as a signal does.
void RequestQuit();

// While one lives, a quit signal ends the process at once.
class NothingToCleanUp {
 public:
  NothingToCleanUp();
  ~NothingToCleanUp();
  NothingToCleanUp(const NothingToCleanUp&) = delete;
  NothingToCleanUp& operator=(const NothingToCleanUp&) = delete;
};

}  // namespace c64emu
