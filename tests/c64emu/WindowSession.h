#pragma once
// c64emu as a person starts it: a virtual display of its own (Xvfb), an empty working folder,
// the program started there with the arguments given, its picture read back from the display
// and keys sent from outside with xdotool (through XTEST, as a keyboard does).
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/VirtualDisplay.h"

class WindowSession {
 public:
  WindowSession();
  ~WindowSession();  // ends whatever still runs and removes the folders

  bool StartDisplay();
  // Starts c64emu in the working folder; its output goes to a file.
  bool Start(const std::vector<std::string>& arguments);
  pid_t Pid() const { return FPid; }
  // Waits up to `seconds` for the program to end: its exit status (128 + signal), or -1.
  int WaitForExit(double seconds);

  const std::string& WorkDir() const { return Work; }
  const std::string& HomeDir() const { return Home; }
  void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const;
  std::string Output() const;

  // The C64's picture as colour numbers (384 x 272), read back from the window on the display;
  // empty when no picture of the C64 is there.
  std::vector<uint8_t> Frame() const;
  // Its text screen (see FrameText); empty without a picture.
  std::string ScreenText() const;
  // The whole display as RGB, and its size.
  std::vector<uint8_t> Display(int& width, int& height) const;

  bool Xdotool(const std::vector<std::string>& arguments) const;
  // Asks the window to close, as a window manager's close button does.
  bool CloseWindow() const;
  // Drags the file onto the window and drops it there, as a file manager does (XDND); true
  // once the window said it took the drop.
  bool DropFile(const std::string& path) const;

 private:
  testsupport::TVirtualDisplay Screen;
  std::string Root, Work, Home, Runtime, FDisplay;
  pid_t FPid = -1;
  int ExitStatus = -1;
};
