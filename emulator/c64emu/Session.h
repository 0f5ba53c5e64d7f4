#pragma once
// One run of the emulator program: start-up (settings, ROMs, the shared library, the window
// endpoint "Frodo"), the frame loop paced by the emulated clock, and a clean end.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "emulator/c64emu/Autostart.h"
#include "emulator/c64emu/DriveSeam.h"
#include "emulator/c64emu/KeyMap.h"
#include "emulator/c64emu/KeyTyper.h"
#include "emulator/c64emu/PostedKeyQueue.h"
#include "emulator/c64emu/Prefs.h"
#include "emulator/c64emu/Publisher.h"
#include "emulator/c64emu/SdlWindow.h"
#include "emulator/c64emu/SidAudio.h"
#include "emulator/c64emu/WindowInput.h"
#include "emulator/chips/C64Board.h"
#include "platform/WindowMessages.h"

namespace c64emu {

struct SessionOptions {
  bool ForceWindow = false;  // --window
  bool Hidden = false;       // --hidden: the show started it and shows its picture itself
  std::string File;          // a disk image or program file to attach or load; empty: none
  bool Autostart = true;     // start FILE (false: --no-autostart, a disk is only attached)
  bool Symbolic = true;      // typing in the window: symbolic (false: --keys positional)
  bool Warp = false;         // --warp: start in warp
  bool NewCias = false;      // --cia new: 8521 timer chips in place of the 6526
  bool TrueDrive = false;    // --drive true: drive 8 as hardware with its own processor

  // --lockstep CLASS: frames only when asked (Lockstep.h); empty: on the program's own clock.
  std::string LockstepReply;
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
  // Runs frames only when the starter (process `starter`) asks for them (Lockstep.h), until
  // `stop` is set; messages of any other process are refused.
  void RunLockstep(const std::atomic<bool>& stop, const std::string& replyClass, int starter);
  // Endpoint removed, disk flushed, library unloaded.
  void End();

  // A disk image (attached as drive 8) or program file (put into memory) given by the user,
  // started when `start`; false with the reason shown when it cannot be used.
  bool OpenFile(const std::string& path, bool start);

  // One posted message, as the endpoint delivers it.
  void Handle(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);

 private:
  void ResetMachine();
  void HotKeyPressed(HotKey key);
  // Writes the keys held (PC keys, typed characters) into the C64's matrix.
  void ApplyKeys();
  // One PAL frame: due messages and typing, the frame itself, its sound and its publication.
  void EmulateFrame();

  Prefs FPrefs;
  std::unique_ptr<emulator::C64Board> Board;
  DriveSeam FDrive;
  Publisher FPublisher;
  platform::WindowEndpoint FEndpoint;
  KeyState Keys;
  KeyTyper Typer;
  WindowInput Input;
  Autostart FAutostart;
  std::unique_ptr<SdlWindow> Window;
  SidAudio Sound;

  // Posted messages wait here until their keys may change (see PostedKeyQueue).
  std::unique_ptr<PostedKeyQueue> Queue = std::make_unique<PostedKeyQueue>();
  int64_t FFrame = 0;
  bool WarpOn = false, WarpHeld = false, Paused = false;
  std::string Mark;  // in the window's title: warp or pause
};

}  // namespace c64emu
