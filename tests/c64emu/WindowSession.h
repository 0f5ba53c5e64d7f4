#pragma once
// c64emu as a person starts it: a virtual display of its own (Xvfb), an empty working folder,
// the program started there with the arguments given, its picture read back from the display
// and keys sent from outside with xdotool (through XTEST, as a keyboard does).
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/VirtualDisplay.h"

class WindowSession {
 public:
  WindowSession();
  ~WindowSession();  // ends whatever still runs and removes the folders

  bool StartDisplay();
  // Starts c64emu in the working folder, with `extra` in its environment; its output goes to a
  // file.
  bool Start(const std::vector<std::string>& arguments,
             const std::vector<std::pair<std::string, std::string>>& extra = {});
  // Starts another c64emu in the same folders and on the same display (output to `output` in the
  // session's folder); ended with the session.
  pid_t StartAnother(const std::vector<std::string>& arguments, const std::string& output);
  pid_t Pid() const { return FPid; }
  // Waits up to `seconds` for the program to end: its exit status (128 + signal), or -1.
  int WaitForExit(double seconds);

  const std::string& WorkDir() const { return Work; }
  const std::string& HomeDir() const { return Home; }
  const std::string& RuntimeDir() const { return Runtime; }
  std::string ReadOutput(const std::string& name) const;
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
  // Offers `text` as the X selection named (CLIPBOARD or PRIMARY), runs xdotool with `action`
  // (the keys or click that paste), and hands the text to the window when it asks; true once
  // it was asked.
  bool PasteThrough(const char* selection, const std::string& text, const std::vector<std::string>& action) const;

 private:
  testsupport::TVirtualDisplay Screen;
  std::string Root, Work, Home, Runtime, FDisplay;
  std::vector<std::pair<std::string, std::string>> Environment() const;

  pid_t FPid = -1;
  std::vector<pid_t> Others;
  int ExitStatus = -1;
};
