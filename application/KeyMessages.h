#pragma once
// Keys of this machine as the Windows-style key messages that the keystroke script stores and
// the emulator takes: virtual-key code in wParam; lParam with the repeat count (bits 0-15), the
// set-1 scan code (16-23), the extended-key flag (24), Alt held (29), the previous key state
// (30) and the transition (31, set on release).
#include <cstdint>
#include <optional>

#include "platform/WindowMessages.h"

namespace showmain {

struct TKeyCode {
  uint8_t VirtualKey = 0;
  uint8_t ScanCode = 0;
  bool Extended = false;
};

// The key at a USB HID usage (SDL scancode); nothing for keys without a Windows counterpart.
std::optional<TKeyCode> KeyCodeForScancode(int scancode);

// The message for a key going down (repeat: auto-repeat) or up, with Alt held or not.
// Alt makes it a system key message, as does F10.
std::optional<platform::WindowMessage> MakeKeyMessage(int scancode, bool down, bool repeat, bool altHeld);

}  // namespace showmain
