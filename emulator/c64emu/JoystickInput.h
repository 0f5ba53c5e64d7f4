#pragma once
// The joystick a person plays with: any game controller SDL finds (d-pad or left stick, and
// its face buttons for fire) and the keyboard, either its numeric keypad (8 2 4 6 and the
// diagonals, 0 or 5 fire) or the cursor keys (Right Ctrl fire), which keys the C64 then no
// longer gets. It is plugged into port 2; a key moves it to port 1 and back.
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace c64emu {

enum class JoystickKeys : uint8_t { Numpad, CursorKeys, Off };

// Joystick lines as bits, set while closed: up, down, left, right, fire.
inline constexpr uint8_t JoyUp = 1, JoyDown = 2, JoyLeft = 4, JoyRight = 8, JoyFire = 16;

class JoystickInput {
 public:
  JoystickInput() = default;
  JoystickInput(const JoystickInput&) = delete;
  JoystickInput& operator=(const JoystickInput&) = delete;
  ~JoystickInput() { CloseControllers(); }
  void CloseControllers();
  // Takes a key event; true when it was the joystick's (the C64 does not get it).
  bool Key(SDL_Scancode scancode, bool down);
  // Whether the keyboard mapping in use has the key.
  bool Takes(SDL_Scancode scancode) const;
  // Takes the controller events (plugged in, out, buttons and sticks).
  void Controller(const SDL_Event& event);
  void NextKeys();  // numpad, cursor keys, off, numpad, ...
  JoystickKeys Keys() const { return FKeys; }
  void SwapPort() { FPort = FPort == 2 ? 1 : 2; }
  int Port() const { return FPort; }
  // The lines closed now, keyboard and controllers together.
  uint8_t Bits() const;

 private:
  JoystickKeys FKeys = JoystickKeys::Numpad;
  int FPort = 2;
  uint8_t LinesOf(SDL_Scancode scancode) const;  // 0: not the joystick's key

  uint8_t KeyBits = 0;
  std::vector<SDL_GameController*> Controllers;
};

}  // namespace c64emu
