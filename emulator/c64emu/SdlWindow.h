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

enum class HotKey {
  NextDisk, WarpHeld, WarpReleased, WarpToggle, Pause, Screenshot,
  Mute, VolumeDown, VolumeUp, Monitor, SaveSnapshot, LoadSnapshot, FullScreen
};

// What Delete sends as a typed character: the C64's CRSR RIGHT and then INST/DEL.
inline constexpr char DeleteForward = '\x7F';

struct WindowEvents {
  std::function<void(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam)> KeyMessage;
  // ASCII (symbolic typing only), or DeleteForward (always)
  std::function<void(char c)> TypedCharacter;
  std::function<void(const std::string& text)> Untypable;  // typed text the C64 has no key for
  std::function<void(HotKey key)> HotKeyPressed;
  // attachOnly: dropped with Shift held
  std::function<void(const std::string& path, bool attachOnly)> DroppedFile;
  std::function<void(const std::string& text)> Paste;  // the clipboard or the selection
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
  // The C64's character ROM (4 KB): the status line is written in its lower-case set.
  void SetFont(const uint8_t* characterRom);
  // frame: 384 x 272 colour numbers; `status` is drawn over the lower border at `opacity` (0 to
  // 1). Allocates nothing while the status text stays the same.
  void Present(const uint8_t* frame, bool ledLit, const std::string& status = {}, double opacity = 0);
  void ToggleFullScreen();
  // The title shows the joystick, the typing and `mark` (warp, pause).
  void SetTitle(const std::string& mark);
  // The joystick lines closed now (see JoystickInput) and the port they go to (1 or 2).
  uint8_t JoystickBits() const;
  int JoystickPort() const;

 private:
  struct Parts;
  bool HotKeyDown(SDL_Scancode scancode, uint16_t mod, const WindowEvents& events);
  void Key(const SDL_KeyboardEvent& key, const WindowEvents& events);

  std::unique_ptr<Parts> FParts;
  void DrawStatus(const std::string& text, double opacity, const SDL_Rect& picture, int scale);

  std::vector<uint8_t> Rgb;
  const uint8_t* Font = nullptr;
  std::string StatusShown;  // the text in the status texture
  bool Symbolic = true, IntegerScale = true;
  bool SkipText = false;  // the text of a key the window took itself follows: drop it
};

}  // namespace c64emu
