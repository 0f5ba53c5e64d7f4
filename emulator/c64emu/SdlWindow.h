#pragma once
// The window of a C64 run on its own: the picture scaled by a whole number with its shape
// kept, the drive LED in the corner, and the keyboard turned into the same key messages the
// show posts. F9 steps to the next disk; a file dropped on the window is attached.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

namespace c64emu {

struct WindowEvents {
  std::function<void(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam)> KeyMessage;
  std::function<void()> NextDisk;
  std::function<void(const std::string& path)> DroppedFile;
};

class SdlWindow {
 public:
  SdlWindow();
  ~SdlWindow();
  bool Open(std::string& error);
  // Handles waiting events; false once the user closed the window.
  bool Pump(const WindowEvents& events);
  // frame: 384 x 272 colour numbers. Allocates nothing.
  void Present(const uint8_t* frame, bool ledLit);

 private:
  struct Parts;
  std::unique_ptr<Parts> FParts;
  std::vector<uint8_t> Rgb;
};

}  // namespace c64emu
