#pragma once
// One run of the emulator program: start-up (settings, ROMs, the shared library, the window
// endpoint "Frodo"), the frame loop paced by the emulated clock, and a clean end.
#include <atomic>
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "emulator/c64emu/Autostart.h"
#include "emulator/c64emu/DriveSeam.h"
#include "emulator/c64emu/KeyMap.h"
#include "emulator/c64emu/KeyTyper.h"
#include "emulator/c64emu/Monitor.h"
#include "emulator/c64emu/PasteTyper.h"
#include "emulator/c64emu/PostedKeyQueue.h"
#include "emulator/c64emu/Prefs.h"
#include "emulator/c64emu/Publisher.h"
#include "emulator/c64emu/SdlWindow.h"
#include "emulator/c64emu/SidAudio.h"
#include "emulator/c64emu/StatusLine.h"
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
  std::string Sid;           // --sid 6581|8580|none; empty: as Frodo.fpr says, else a 6581
  int Volume = 100;          // --volume: percent
  std::string Type;          // --type: typed (as pasted) once BASIC is ready and FILE started
  bool Status = true;        // false: --no-status, nothing written over the picture
  bool Monitor = false;      // --monitor: start stopped, in the monitor
  std::string Snapshot;      // --snapshot: start from this saved machine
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

  // A disk image (attached as drive 8) or program file (put into memory) given by the user.
  enum class Open {
    Start,       // started once BASIC is ready (at start-up)
    Restart,     // the C64 is reset first, then it is started (dropped on the window)
    AttachOnly,  // a disk is only attached, a program only put into memory
  };
  // False with the reason shown when the file cannot be used (nothing changed then).
  bool OpenFile(const std::string& path, Open how);

  // The short line over the window's picture (also printed): for whatever has something to say.
  StatusLine& Status() { return FStatus; }

  // Types text into the C64 as a paste does (see PasteTyper), telling what it left out.
  void PasteText(const std::string& text);

  // One posted message, as the endpoint delivers it.
  void Handle(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);

 private:
  void ResetMachine();
  void HotKeyPressed(HotKey key);
  // Writes the keys held (PC keys, typed characters) into the C64's matrix.
  void ApplyKeys();
  // A character typed in the window (symbolic typing, or Delete).
  void TypeCharacter(char c);
  bool LowerCase() const;
  void ShowMarks();
  // The monitor on the terminal: opened (the C64 stops), fed what was typed there.
  void OpenMonitor(const std::string& why);
  void ReadMonitorInput();
  // The rest of the frame, stopping before an instruction at a breakpoint (false then).
  bool RunFrameWatching();
  // One PAL frame: due messages and typing, the frame itself, its sound and its publication.
  void EmulateFrame();

  Prefs FPrefs;
  std::unique_ptr<emulator::C64Board> Board;
  DriveSeam FDrive;
  Publisher FPublisher;
  platform::WindowEndpoint FEndpoint;
  KeyState Keys;
  KeyTyper Typer;
  PasteTyper Paste;
  StatusLine FStatus{&std::cerr};
  std::string PendingType;  // --type, waiting for start-up
  bool BootSeen = false;    // BASIC said READY. once
  std::vector<uint8_t> FontRom;  // the character ROM, for the status line
  Monitor FMonitor;
  bool MonitorOpen = false;
  bool MidFrame = false;       // a breakpoint stopped the C64 within a frame
  bool LeaveBreakpoint = false;  // going on from a breakpoint: its instruction runs first
  std::string MonitorInput;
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
