#pragma once
// The window of a C64 run on its own: the picture scaled by a whole number (square pixels) or
// filling the window with the PAL picture's shape, the drive LED in the corner, full screen,
// the joystick, and the keyboard: typed characters (symbolic typing, the character printed on
// the PC key is what the C64 gets) or key messages as the show posts them (by position), and
// the program's own keys (listed by HotKeyText()).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/WinTypes.h"

namespace c64emu {

enum class HotKey { NextDisk, WarpHeld, WarpReleased, WarpToggle, Pause, Screenshot };

struct WindowEvents {
  std::function<void(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam)> KeyMessage;
  std::function<void(char c)> TypedCharacter;  // ASCII, symbolic typing only
  std::function<void(HotKey key)> HotKeyPressed;
  std::function<void(const std::string& path)> DroppedFile;
};

// The program's own keys, one a line, for --help.
std::string HotKeyText();

class SdlWindow {
 public:
  SdlWindow();
  ~SdlWindow();
  // symbolic: typed characters go to the C64 as characters (else every key by position).
  bool Open(bool symbolic, std::string* error);
  // Handles waiting events; false once the user closed the window.
  bool Pump(const WindowEvents& events);
  // frame: 384 x 272 colour numbers. Allocates nothing.
  void Present(const uint8_t* frame, bool ledLit);
  // The title shows the joystick, the typing and `mark` (warp, pause).
  void SetTitle(const std::string& mark);
  // The joystick lines closed now (see JoystickInput) and the port they go to (1 or 2).
  uint8_t JoystickBits() const;
  int JoystickPort() const;

 private:
  struct Parts;
  bool HotKeyDown(SDL_Scancode scancode, bool alt, const WindowEvents& events);
  void Key(const SDL_KeyboardEvent& key, const WindowEvents& events);

  std::unique_ptr<Parts> FParts;
  std::vector<uint8_t> Rgb;
  bool Symbolic = true, IntegerScale = true;
  bool SkipText = false;  // the text of a key the window took itself follows: drop it
};

}  // namespace c64emu
