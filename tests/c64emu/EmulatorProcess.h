#pragma once
// A real c64emu in a temporary directory of its own: the project's ROMs (stand-ins for those
// not built yet), Frodo.fpr, a test disk and the real sharedthing.dll; its own runtime
// directory, so its endpoint and block meet only this test. The test process reads the block
// through its own copy of sharedthing.dll, as the show does.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "loader/DLLLoader.h"
#include "loader/SharedBlock.h"
#include "platform/WindowMessages.h"

class EmulatorDir {
 public:
  EmulatorDir();
  ~EmulatorDir();
  const std::string& Path() const { return Dir; }
  const std::string& RuntimeDir() const { return Runtime; }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
  void Remove(const std::string& name) const;

 private:
  std::string Dir, Runtime;
};

// A started c64emu; killed at the end when still running.
class EmulatorProcess {
 public:
  // Starts c64emu in the directory, with no arguments; stderr goes to a file there. It sees no
  // display unless one is given.
  explicit EmulatorProcess(const EmulatorDir& dir, const std::string& display = "");
  ~EmulatorProcess();
  pid_t Pid() const { return FPid; }
  // Waits for the endpoint "Frodo" (up to 10 s).
  platform::HWND WaitForWindow() const;
  // Waits for the process to end (up to 10 s); its exit status, or -1.
  int WaitForExit();
  std::string Stderr() const;

 private:
  const EmulatorDir& Dir;
  pid_t FPid = -1;
};

// The block as the show reads it: sharedthing.dll loaded in this process.
class BlockReader {
 public:
  BlockReader();
  bool Loaded() const { return Get != nullptr; }
  std::vector<uint8_t> Read(uint32_t offset, uint32_t count) const;
  std::vector<uint8_t> Frame() const { return Read(SharedFrameOffset, SharedFrameBytes); }
  int32_t Led8() const;

 private:
  TDLLLoader Loader;
  TGetSharedMem Get = nullptr;
};

// The text a frame shows: 25 lines of 40 characters read from the pixels with the character
// ROM (letters, digits and punctuation; anything else '.').
std::string FrameText(const std::vector<uint8_t>& frame);

// Posts a key press and release (with SHIFT around it when asked), as the director does.
void PostKey(platform::HWND window, uint8_t virtualKey, uint8_t scanCode, bool shift = false);

// Polls `done` every 20 ms for up to `seconds`.
bool WaitFor(const std::function<bool()>& done, double seconds = 10);
