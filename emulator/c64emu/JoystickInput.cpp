/*
 * Merges keyboard keys and game controllers into one byte of joystick lines. Key events change
 * KeyBits as they arrive, while controllers are only opened and closed by events and have their
 * buttons and sticks read afresh on each call of Bits. The key table in use decides which keys
 * count, and changing it drops the keys held.
 */
#include "emulator/c64emu/JoystickInput.h"

#include <algorithm>

namespace c64emu {
namespace {

struct KeyLines {
  SDL_Scancode Scancode;
  uint8_t Bits;
};

constexpr KeyLines numpad[] = {
    {SDL_SCANCODE_KP_8, JoyUp},
    {SDL_SCANCODE_KP_2, JoyDown},
    {SDL_SCANCODE_KP_4, JoyLeft},
    {SDL_SCANCODE_KP_6, JoyRight},
    {SDL_SCANCODE_KP_7, JoyUp | JoyLeft},
    {SDL_SCANCODE_KP_9, JoyUp | JoyRight},
    {SDL_SCANCODE_KP_1, JoyDown | JoyLeft},
    {SDL_SCANCODE_KP_3, JoyDown | JoyRight},
    {SDL_SCANCODE_KP_0, JoyFire},
    {SDL_SCANCODE_KP_5, JoyFire},
};

constexpr KeyLines cursorKeys[] = {
    {SDL_SCANCODE_UP, JoyUp},       {SDL_SCANCODE_DOWN, JoyDown},  {SDL_SCANCODE_LEFT, JoyLeft},
    {SDL_SCANCODE_RIGHT, JoyRight}, {SDL_SCANCODE_RCTRL, JoyFire},
};

// A stick pushed past a third of its way counts.
constexpr int StickThreshold = 32767 / 3;

}  // namespace

void JoystickInput::CloseControllers() {
  for (SDL_GameController* controller : Controllers) SDL_GameControllerClose(controller);
  Controllers.clear();
}

uint8_t JoystickInput::LinesOf(SDL_Scancode scancode) const {
  // Generic because the two tables differ in length. With the keys off neither is searched and the
  // answer is 0.
  auto find = [&](const auto& table) {
    for (const KeyLines& key : table)
      if (key.Scancode == scancode) return key.Bits;
    return uint8_t(0);
  };
  if (FKeys == JoystickKeys::Numpad) return find(numpad);
  if (FKeys == JoystickKeys::CursorKeys) return find(cursorKeys);
  return 0;
}

bool JoystickInput::Takes(SDL_Scancode scancode) const {
  return LinesOf(scancode) != 0;
}

bool JoystickInput::Key(SDL_Scancode scancode, bool down) {
  const uint8_t lines = LinesOf(scancode);
  // Lines add up, so cursor up and right together give 1 | 8 = 9. A key outside the table has no
  // lines and leaves KeyBits as it is.
  KeyBits = down ? uint8_t(KeyBits | lines) : uint8_t(KeyBits & ~lines);
  return lines != 0;
}

void JoystickInput::NextKeys() {
  FKeys = FKeys == JoystickKeys::Numpad       ? JoystickKeys::CursorKeys
          : FKeys == JoystickKeys::CursorKeys ? JoystickKeys::Off
                                              : JoystickKeys::Numpad;
  // A key still held may be missing from the new table; its release would then clear nothing and
  // the line would stay closed.
  KeyBits = 0;
}

void JoystickInput::Controller(const SDL_Event& event) {
  if (event.type == SDL_CONTROLLERDEVICEADDED) {
    if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which))
      Controllers.push_back(controller);
  } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
    for (auto it = Controllers.begin(); it != Controllers.end(); ++it) {
      // SDL gives a device index when a controller is added but an instance id when it is removed,
      // so the id of each open controller is compared.
      if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) != event.cdevice.which) continue;
      SDL_GameControllerClose(*it);
      Controllers.erase(it);
      break;
    }
  }
}

uint8_t JoystickInput::Bits() const {
  uint8_t bits = KeyBits;
  for (SDL_GameController* c : Controllers) {
    auto button = [&](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(c, b) != 0; };
    const int x = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    const int y = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
    // SDL's y axis grows downwards, so up is negative. The threshold is 10922: -10922 does not
    // count yet, -10923 does.
    if (button(SDL_CONTROLLER_BUTTON_DPAD_UP) || y < -StickThreshold) bits |= JoyUp;
    if (button(SDL_CONTROLLER_BUTTON_DPAD_DOWN) || y > StickThreshold) bits |= JoyDown;
    if (button(SDL_CONTROLLER_BUTTON_DPAD_LEFT) || x < -StickThreshold) bits |= JoyLeft;
    if (button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || x > StickThreshold) bits |= JoyRight;
    if (button(SDL_CONTROLLER_BUTTON_A) || button(SDL_CONTROLLER_BUTTON_B) ||
        button(SDL_CONTROLLER_BUTTON_X) || button(SDL_CONTROLLER_BUTTON_Y))
      bits |= JoyFire;
  }
  return bits;
}

}  // namespace c64emu
