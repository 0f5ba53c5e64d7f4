#pragma once
// One run of the emulator program: start-up (settings, ROMs, the shared library, the window
// endpoint "Frodo"), the frame loop paced by the emulated clock, and a clean end.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "emulator/C64Board.h"
#include "emulator/c64emu/DriveSeam.h"
#include "emulator/c64emu/KeyMap.h"
#include "emulator/c64emu/PostedKeyQueue.h"
#include "emulator/c64emu/Prefs.h"
#include "emulator/c64emu/Publisher.h"
#include "emulator/c64emu/SdlWindow.h"
#include "platform/WindowMessages.h"

namespace c64emu {

struct SessionOptions {
  bool ForceWindow = false;  // --window
  bool Hidden = false;       // --hidden: the show started it and shows its picture itself
};

class Session {
 public:
  Session();
  ~Session();
  // Settings, ROMs, library, endpoint; false (with the reason already shown) when the program
  // must stop.
  bool Start(const SessionOptions& options);
  // Runs frames until `stop` is set or the window is closed.
  void Run(const std::atomic<bool>& stop);
  // Endpoint removed, disk flushed, library unloaded.
  void End();

  // One posted message, as the endpoint delivers it.
  void Handle(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);

 private:
  void ResetMachine();

  Prefs FPrefs;
  std::unique_ptr<emulator::C64Board> Board;
  DriveSeam FDrive;
  Publisher FPublisher;
  platform::WindowEndpoint FEndpoint;
  KeyState Keys;
  std::unique_ptr<SdlWindow> Window;

  // Posted messages wait here until their keys may change (see PostedKeyQueue).
  std::unique_ptr<PostedKeyQueue> Queue = std::make_unique<PostedKeyQueue>();
  int64_t FFrame = 0;
};

}  // namespace c64emu
