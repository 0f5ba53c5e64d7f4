/*
 * Shows the C64's frames in an SDL window and turns SDL's events into the caller's callbacks. Open
 * must succeed before the other window calls; then Pump drains the event queue and Present draws a
 * frame. A key-down passes through HotKeyDown, then the joystick, and what is left goes to the C64
 * either as a key message or as the text event that follows it. SkipText links those two events:
 * Key sets it and Pump reads it when the text arrives. The SDL objects live in Parts, and the
 * destructor releases them in reverse order of creation.
 */
#include "emulator/c64emu/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "emulator/c64emu/JoystickInput.h"
#include "emulator/c64emu/WindowManager.h"
#include "emulator/host/FrameOutput.h"

namespace c64emu {
namespace {

// SDL's key positions as set-1 scan codes (and the extended flag): what a PC keyboard sends.
struct ScanCode {
  // The physical position, independent of the keyboard layout; Key looks entries up by it.
  SDL_Scancode Sdl;
  // Ends up in bits 16 to 23 of the key message's lParam.
  uint8_t Code;
  // Bit 24 of lParam. It tells keys with the same code apart: Return and keypad Enter are both
  // 0x1C, slash and keypad divide both 0x35.
  bool Extended;
};

// A key without an entry sends no key message at all. The keypad digits have none, so they reach
// the C64 only as typed text or through the joystick. Each position appears once, so the order of
// the entries does not matter.
constexpr ScanCode scanCodes[] = {
    {SDL_SCANCODE_ESCAPE, 0x01, false},
    {SDL_SCANCODE_1, 0x02, false},
    {SDL_SCANCODE_2, 0x03, false},
    {SDL_SCANCODE_3, 0x04, false},
    {SDL_SCANCODE_4, 0x05, false},
    {SDL_SCANCODE_5, 0x06, false},
    {SDL_SCANCODE_6, 0x07, false},
    {SDL_SCANCODE_7, 0x08, false},
    {SDL_SCANCODE_8, 0x09, false},
    {SDL_SCANCODE_9, 0x0A, false},
    {SDL_SCANCODE_0, 0x0B, false},
    {SDL_SCANCODE_MINUS, 0x0C, false},
    {SDL_SCANCODE_EQUALS, 0x0D, false},
    {SDL_SCANCODE_BACKSPACE, 0x0E, false},
    {SDL_SCANCODE_TAB, 0x0F, false},
    {SDL_SCANCODE_Q, 0x10, false},
    {SDL_SCANCODE_W, 0x11, false},
    {SDL_SCANCODE_E, 0x12, false},
    {SDL_SCANCODE_R, 0x13, false},
    {SDL_SCANCODE_T, 0x14, false},
    {SDL_SCANCODE_Y, 0x15, false},
    {SDL_SCANCODE_U, 0x16, false},
    {SDL_SCANCODE_I, 0x17, false},
    {SDL_SCANCODE_O, 0x18, false},
    {SDL_SCANCODE_P, 0x19, false},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, false},
    {SDL_SCANCODE_RETURN, 0x1C, false},
    {SDL_SCANCODE_LCTRL, 0x1D, false},
    {SDL_SCANCODE_A, 0x1E, false},
    {SDL_SCANCODE_S, 0x1F, false},
    {SDL_SCANCODE_D, 0x20, false},
    {SDL_SCANCODE_F, 0x21, false},
    {SDL_SCANCODE_G, 0x22, false},
    {SDL_SCANCODE_H, 0x23, false},
    {SDL_SCANCODE_J, 0x24, false},
    {SDL_SCANCODE_K, 0x25, false},
    {SDL_SCANCODE_L, 0x26, false},
    {SDL_SCANCODE_SEMICOLON, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, 0x28, false},
    {SDL_SCANCODE_GRAVE, 0x29, false},
    {SDL_SCANCODE_LSHIFT, 0x2A, false},
    {SDL_SCANCODE_BACKSLASH, 0x2B, false},
    {SDL_SCANCODE_Z, 0x2C, false},
    {SDL_SCANCODE_X, 0x2D, false},
    {SDL_SCANCODE_C, 0x2E, false},
    {SDL_SCANCODE_V, 0x2F, false},
    {SDL_SCANCODE_B, 0x30, false},
    {SDL_SCANCODE_N, 0x31, false},
    {SDL_SCANCODE_M, 0x32, false},
    {SDL_SCANCODE_COMMA, 0x33, false},
    {SDL_SCANCODE_PERIOD, 0x34, false},
    {SDL_SCANCODE_SLASH, 0x35, false},
    {SDL_SCANCODE_RSHIFT, 0x36, false},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, false},
    {SDL_SCANCODE_SPACE, 0x39, false},
    {SDL_SCANCODE_F1, 0x3B, false},
    {SDL_SCANCODE_F2, 0x3C, false},
    {SDL_SCANCODE_F3, 0x3D, false},
    {SDL_SCANCODE_F4, 0x3E, false},
    {SDL_SCANCODE_F5, 0x3F, false},
    {SDL_SCANCODE_F6, 0x40, false},
    {SDL_SCANCODE_F7, 0x41, false},
    {SDL_SCANCODE_F8, 0x42, false},
    {SDL_SCANCODE_KP_MINUS, 0x4A, false},
    {SDL_SCANCODE_KP_PLUS, 0x4E, false},
    {SDL_SCANCODE_F11, 0x57, false},
    {SDL_SCANCODE_F12, 0x58, false},
    {SDL_SCANCODE_KP_ENTER, 0x1C, true},
    {SDL_SCANCODE_KP_DIVIDE, 0x35, true},
    {SDL_SCANCODE_HOME, 0x47, true},
    {SDL_SCANCODE_UP, 0x48, true},
    {SDL_SCANCODE_LEFT, 0x4B, true},
    {SDL_SCANCODE_RIGHT, 0x4D, true},
    {SDL_SCANCODE_END, 0x4F, true},
    {SDL_SCANCODE_DOWN, 0x50, true},
    {SDL_SCANCODE_INSERT, 0x52, true},
    {SDL_SCANCODE_DELETE, 0x53, true},
};

// The emulated frame's size, 384 x 272; the window opens at twice that, 768 x 544.
constexpr int Width = emulator::Vic6569::FrameWidth, Height = emulator::Vic6569::FrameHeight;
// A PAL C64's pixels are a little narrower than tall.
constexpr double PixelAspect = 0.936;

// Keys whose character symbolic typing takes from the text they type.
bool IsTextKey(SDL_Scancode scancode) {
  // The key code follows the user's layout, so a key whose own character is not ASCII fails the
  // first test and goes by position. Return, Backspace, Tab and Escape have codes below 32 and
  // Delete has 127, so they are no text keys either.
  const SDL_Keycode key = SDL_GetKeyFromScancode(scancode);
  if (key >= 32 && key < 127) return true;
  // Keypad keys have key codes far above 127 and are recognised by position instead. Keypad Enter
  // lies inside this range but types no text, so it has to go as a key message.
  return scancode >= SDL_SCANCODE_KP_DIVIDE && scancode <= SDL_SCANCODE_KP_PERIOD &&
         scancode != SDL_SCANCODE_KP_ENTER;
}

}  // namespace

// The text is fixed and not built from the switches in HotKeyDown, so a changed key must be
// changed here too.
std::string HotKeyText() {
  return "  F9                next disk (the letter before .D64 steps: ALEA.D64, ALEB.D64, ...)\n"
         "  F10               joystick to the other port (starts in port 2)\n"
         "  Alt+J             joystick keys: numeric keypad (8 2 4 6, 7 9 1 3, fire 0 or 5),\n"
         "                    cursor keys (fire Right Ctrl), or none\n"
         "  Alt+K             typing: symbolic (the character on the PC key) or by position\n"
         "  Page Down         warp while held (as fast as this computer can; sound muted)\n"
         "  Alt+W             warp on or off\n"
         "  Pause, Alt+P      pause or go on\n"
         "  Print, Alt+S      screenshot (PNG in your pictures folder, else ~/.local/share/c64emu)\n"
         "  Alt+Enter, Alt+F  full screen or window\n"
         "  Alt+I             picture: whole-number scale (square pixels) or filling the window\n"
         "                    with a PAL screen's shape\n"
         "  F11               RESTORE    F12  reset\n"
         "  Delete            CRSR RIGHT, then INST/DEL: deletes the character under the cursor\n"
         "  Ctrl+V, Shift+Insert, middle button\n"
         "                    paste: the clipboard (middle button: the selection) is typed\n"
         "                    into the C64, newlines as RETURN (so Left Ctrl+V is no C= V)\n"
         "  Alt+A             sound off or on      Alt+-  Alt+=  quieter, louder\n"
         "  Alt+M             machine-code monitor on the terminal (the C64 stops; g goes on)\n"

         "  Close the window, Ctrl-C or SIGTERM: quit\n";
}

// Pointers stay null until Open or DrawStatus fills them, which lets the destructor run after an
// Open that stopped halfway.
struct SdlWindow::Parts {
  SDL_Window* Window = nullptr;
  SDL_Renderer* Renderer = nullptr;
  SDL_Texture* Texture = nullptr;
  // The rendered status line, made by DrawStatus and replaced when the text changes.
  SDL_Texture* Status = nullptr;
  // Width of the Status texture in its own pixels, before scaling.
  int StatusWidth = 0;
  bool ByHand = false;      // full screen as a frameless window over the display
  SDL_Rect Before{};        // the window before it went full screen
  // True only when the controller subsystem started, so that it is shut down exactly when it was
  // opened.
  bool Controllers = false;
  JoystickInput Joystick;
  // The last mark given to SetTitle, kept so that a change of joystick or typing can rebuild the
  // title with it.
  std::string Mark;
};

// Rgb gets its full size here, so Present can convert each frame without allocating.
SdlWindow::SdlWindow() : FParts(std::make_unique<Parts>()), Rgb(emulator::FrameRgbBytes) {}

// Textures go before their renderer and the renderer before its window, because destroying an
// owner first would leave stale pointers to free.
SdlWindow::~SdlWindow() {
  if (FParts->Status != nullptr) SDL_DestroyTexture(FParts->Status);
  if (FParts->Texture != nullptr) SDL_DestroyTexture(FParts->Texture);
  if (FParts->Renderer != nullptr) SDL_DestroyRenderer(FParts->Renderer);
  if (FParts->Window != nullptr) {
    SDL_DestroyWindow(FParts->Window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  // Controllers are closed while their subsystem still runs.
  FParts->Joystick.CloseControllers();
  if (FParts->Controllers) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool SdlWindow::Open(bool symbolic, std::string* error) {
  Symbolic = symbolic;
  // The subsystem calls are counted by SDL, so this pairs with one SDL_QuitSubSystem and leaves
  // other users of the video system alone.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  // Without a usable display SDL may fall back to a driver that shows nothing.
  const std::string driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
  if (driver == "offscreen" || driver == "dummy") {
    if (error) *error = "cannot open a window: no display";
    // Given back here because the destructor quits the video system only when a window exists.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  FParts->Window = SDL_CreateWindow("C64", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, Width * 2,
                                    Height * 2, SDL_WINDOW_RESIZABLE);
  // No vsync is requested in the flags: the caller's clock sets the pace, not the display. Each
  // step runs only if the one before it worked.
  if (FParts->Window != nullptr) FParts->Renderer = SDL_CreateRenderer(FParts->Window, -1, 0);
  if (FParts->Renderer != nullptr)
    FParts->Texture = SDL_CreateTexture(FParts->Renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                        Width, Height);
  // One test covers the window, the renderer and the texture, since a failure of any leaves the
  // texture null. What was already made is left to the destructor.
  if (FParts->Texture == nullptr) {
    if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  // Without controllers (or their subsystem) the keyboard is the joystick.
  FParts->Controllers = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
  // Without text input SDL sends no SDL_TEXTINPUT events, and symbolic typing would get no
  // characters.
  SDL_StartTextInput();
  SetTitle("");
  return true;
}

// Needs an open window. With port 2, the keypad, symbolic typing and the mark " [WARP]" the title
// reads "C64 - joystick 2 (keypad) - typing symbolic [WARP]"; the mark brings its own leading
// space.
void SdlWindow::SetTitle(const std::string& mark) {
  FParts->Mark = mark;
  const JoystickKeys keys = FParts->Joystick.Keys();
  std::string title = "C64 - joystick " + std::to_string(FParts->Joystick.Port()) +
                      (keys == JoystickKeys::Numpad       ? " (keypad)"
                       : keys == JoystickKeys::CursorKeys ? " (cursor keys)"
                                                          : "") +
                      (Symbolic ? " - typing symbolic" : " - keys by position") + mark;
  SDL_SetWindowTitle(FParts->Window, title.c_str());
}

uint8_t SdlWindow::JoystickBits() const {
  return FParts->Joystick.Bits();
}

int SdlWindow::JoystickPort() const {
  return FParts->Joystick.Port();
}

// True means the key is used up and neither the joystick nor the C64 sees it. The first switch
// holds keys that work with or without Alt, apart from the paste keys; the second is reached only
// with Alt down.
bool SdlWindow::HotKeyDown(SDL_Scancode scancode, uint16_t mod, const WindowEvents& events) {
  const bool alt = mod & KMOD_ALT;
  auto pressed = [&](HotKey key) {
    events.HotKeyPressed(key);
    return true;
  };
  switch (scancode) {
    case SDL_SCANCODE_F9:
      return pressed(HotKey::NextDisk);
    case SDL_SCANCODE_F10:
      // The window handles this itself, without a callback; the title is rebuilt because it names
      // the port.
      FParts->Joystick.SwapPort();
      SetTitle(FParts->Mark);
      return true;
    case SDL_SCANCODE_PAUSE:
      return pressed(HotKey::Pause);
    case SDL_SCANCODE_PRINTSCREEN:
      return pressed(HotKey::Screenshot);
    case SDL_SCANCODE_PAGEDOWN:
      // Only the press is reported here; Key reports the release as WarpReleased.
      return pressed(HotKey::WarpHeld);
    case SDL_SCANCODE_DELETE:
      events.TypedCharacter(DeleteForward);
      return true;
    case SDL_SCANCODE_V:
    case SDL_SCANCODE_INSERT: {
      // The modifiers as they were with this key (the queue may hold their release already).
      const bool paste = !alt && (scancode == SDL_SCANCODE_V ? (mod & KMOD_CTRL) && !(mod & KMOD_SHIFT)
                                                             : (mod & KMOD_SHIFT) && !(mod & KMOD_CTRL));
      // Leaves the switch rather than returning: a plain V then goes on to the C64, while Alt+V is
      // swallowed by the second switch.
      if (!paste) break;
      if (char* text = SDL_GetClipboardText()) {
        events.Paste(text);
        // SDL hands over ownership of the text, so it is freed once the callback has returned.
        SDL_free(text);
      }
      return true;
    }
    default:
      break;
  }
  if (!alt) return false;
  switch (scancode) {
    case SDL_SCANCODE_P:
      return pressed(HotKey::Pause);
    case SDL_SCANCODE_S:
      return pressed(HotKey::Screenshot);
    case SDL_SCANCODE_W:
      return pressed(HotKey::WarpToggle);
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_F:
      return pressed(HotKey::FullScreen);
    case SDL_SCANCODE_A:
      return pressed(HotKey::Mute);
    case SDL_SCANCODE_MINUS:
    case SDL_SCANCODE_KP_MINUS:
      return pressed(HotKey::VolumeDown);
    case SDL_SCANCODE_EQUALS:
    case SDL_SCANCODE_KP_PLUS:
      return pressed(HotKey::VolumeUp);
    case SDL_SCANCODE_M:
      return pressed(HotKey::Monitor);
    case SDL_SCANCODE_F2:
      return pressed(HotKey::SaveSnapshot);
    case SDL_SCANCODE_F3:
      return pressed(HotKey::LoadSnapshot);
    case SDL_SCANCODE_I:
      // Takes effect at the next Present, which computes the picture's rectangle anew each time.
      IntegerScale = !IntegerScale;
      return true;
    case SDL_SCANCODE_J:
      FParts->Joystick.NextKeys();
      SetTitle(FParts->Mark);
      return true;
    case SDL_SCANCODE_K:
      Symbolic = !Symbolic;
      SetTitle(FParts->Mark);
      return true;
    default:
      return true;  // Alt is no C64 key: the C64 gets nothing of Alt with another key
  }
}

// Decides where one key event goes. The order matters: the program's own keys come first, then the
// joystick's, and only the rest reaches the C64.
void SdlWindow::Key(const SDL_KeyboardEvent& key, const WindowEvents& events) {
  const bool down = key.type == SDL_KEYDOWN;
  const SDL_Scancode scancode = key.keysym.scancode;
  const bool alt = key.keysym.mod & KMOD_ALT;
  // Tested before everything else and whatever the modifiers, so that warp ends even if Alt or
  // Shift was pressed in the meantime.
  if (scancode == SDL_SCANCODE_PAGEDOWN && !down) {
    events.HotKeyPressed(HotKey::WarpReleased);
    return;
  }
  if (down) {
    // The text a key types (it follows its key-down) is the C64's only when symbolic typing
    // gives it the key as a character.
    SkipText = true;
    if (key.repeat) {  // the key is already down: only its repeated character counts
      SkipText = !Symbolic || !IsTextKey(scancode) || alt || FParts->Joystick.Takes(scancode);
      // Repeats stop here, so holding Pause or F9 acts once and the C64 gets no second key
      // message.
      return;
    }
    // Releases skip this test; for a key without a table entry, such as F9, the search below then
    // finds nothing to send.
    if (HotKeyDown(scancode, key.keysym.mod, events)) return;
  }
  if (FParts->Joystick.Key(scancode, down)) return;
  // With the C64's Commodore key (Left Ctrl) down a key types no text: it goes by position.
  const bool asCharacter = Symbolic && IsTextKey(scancode) && !(key.keysym.mod & KMOD_LCTRL);
  // Only the press is held back in favour of the text event. A release is still posted below: a
  // key pressed with Left Ctrl went by position, and if Ctrl is let go first, its release must
  // still reach the C64.
  if (down && asCharacter) {
    SkipText = false;
    return;
  }
  for (const ScanCode& code : scanCodes) {
    if (code.Sdl != scancode) continue;
    // Laid out like the lParam of a Windows key message: repeat count 1 in the low bits, then scan
    // code and extended flag. Pressing A (0x1E) gives 0x001E0001, Home (0x47, extended) gives
    // 0x01470001.
    uint64_t lParam = 1 | uint64_t(code.Code) << 16 | uint64_t(code.Extended) << 24;
    // Sets bits 30 and 31; releasing A gives 0xC01E0001.
    if (!down) lParam |= 3ull << 30;  // previous state down, released
    // 0x0100 is WM_KEYDOWN and 0x0101 WM_KEYUP. The virtual key stays 0, so the receiver has to
    // find the key from lParam.
    events.KeyMessage(down ? 0x0100 : 0x0101, 0, platform::LPARAM(lParam));
    break;
  }
}

// Handles everything that waits, without blocking. On a close it returns at once and leaves later
// events in the queue.
bool SdlWindow::Pump(const WindowEvents& events) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        return false;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) return false;
        break;
      case SDL_DROPFILE:
        if (event.drop.file != nullptr) {
          events.DroppedFile(event.drop.file, SDL_GetModState() & KMOD_SHIFT);
          // The path belongs to the receiver of the event and is freed after the callback, which
          // must copy what it wants to keep.
          SDL_free(event.drop.file);
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_MIDDLE) {
          if (char* text = SDL_GetPrimarySelectionText()) {
            // An empty selection is not reported as a paste.
            if (*text != '\0') events.Paste(text);
            SDL_free(text);
          }
        }
        break;
      case SDL_CONTROLLERDEVICEADDED:
      case SDL_CONTROLLERDEVICEREMOVED:
        FParts->Joystick.Controller(event);
        break;
      case SDL_TEXTINPUT:
        // The flag belongs to the latest key-down; with typing by position text is dropped
        // altogether, as the key message has already gone out.
        if (SkipText || !Symbolic) break;
        // The text is UTF-8, where every byte of a non-ASCII character is 128 or more. One such
        // character makes the whole text untypable, so no fragment of it is typed.
        if (std::all_of(event.text.text, event.text.text + std::strlen(event.text.text),
                        [](char c) { return static_cast<unsigned char>(c) < 128; })) {
          for (const char* c = event.text.text; *c != '\0'; ++c) events.TypedCharacter(*c);
        } else {
          events.Untypable(event.text.text);
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        Key(event.key, events);
        break;
      default:
        break;
    }
  }
  return true;
}

void SdlWindow::SetFont(const uint8_t* characterRom) {
  // Only the pointer is kept: the ROM must outlive its use here. While it is null, Present draws
  // no status line.
  Font = characterRom;
}

// Full screen has two forms, and ByHand records which one is active so that the next call undoes
// the right one.
void SdlWindow::ToggleFullScreen() {
  SDL_Window* window = FParts->Window;
  if (FParts->ByHand) {  // back from the full screen made by hand
    FParts->ByHand = false;
    // The border comes back before the size and position, which were measured while the window had
    // one.
    SDL_SetWindowBordered(window, SDL_TRUE);
    SDL_SetWindowSize(window, FParts->Before.w, FParts->Before.h);
    SDL_SetWindowPosition(window, FParts->Before.x, FParts->Before.y);
    return;
  }
  const bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN;
  SDL_Rect display{};
  // If the display's bounds cannot be read, SDL's own full screen below is used even without a
  // window manager.
  if (!full && !WindowManagerRuns(window) &&
      SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &display) == 0) {
    // Nobody would make the window fill the screen: a frameless window over the whole display.
    SDL_GetWindowPosition(window, &FParts->Before.x, &FParts->Before.y);
    // Position and size are saved before the border goes and the window moves, or the way back
    // would be lost.
    SDL_GetWindowSize(window, &FParts->Before.w, &FParts->Before.h);
    FParts->ByHand = true;
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowPosition(window, display.x, display.y);
    SDL_SetWindowSize(window, display.w, display.h);
    return;
  }
  SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (full) SDL_SetWindowSize(window, Width * 2, Height * 2);  // as it opened
}

namespace {

// A character as a screen code of the C64's lower-case set: both cases, digits, punctuation.
int ScreenCode(char c) {
  // The ranges follow the screen codes, not ASCII: "a" becomes 1, "A" 65 and "[" 27, while space
  // to "?" keep their values. Anything else, bytes of non-ASCII text included, shows as a question
  // mark, so the result stays within 0 to 90.
  if (c == '@') return 0;
  if (c >= 'a' && c <= 'z') return c - 'a' + 1;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 65;
  if (c >= ' ' && c <= '?') return c;
  if (c >= '[' && c <= ']') return c - '[' + 27;
  return '?';
}

// With a margin cell at each end this makes (46 + 2) * 8 = 384 pixels, just the frame's width;
// longer texts are cut.
constexpr int StatusMaxCharacters = 46;

}  // namespace

// Needs a font, which Present checks before calling. The texture is kept between calls, so a
// fading line costs only a new opacity and a copy.
void SdlWindow::DrawStatus(const std::string& text, double opacity, const SDL_Rect& picture, int scale) {
  SDL_Renderer* renderer = FParts->Renderer;
  if (text != StatusShown) {
    // Written once per text: light characters on a dark field, one character cell of margin.
    StatusShown = text;
    if (FParts->Status != nullptr) SDL_DestroyTexture(FParts->Status);
    FParts->Status = nullptr;
    const int count = int(std::min<size_t>(text.size(), StatusMaxCharacters));
    FParts->StatusWidth = (count + 2) * 8;
    // Twelve rows: the eight of a character with two above and two below. The field's alpha is
    // 0xE0, so the border shows through a little.
    std::vector<uint32_t> pixels(size_t(FParts->StatusWidth) * 12, 0xE0101018u);
    for (int i = 0; i < count; ++i)
      for (int row = 0; row < 8; ++row) {
        // The lower-case set starts at 0x800 in the ROM, eight bytes a character; the top row of
        // "A" (code 65) is at 0x800 + 520 = 0xA08.
        const uint8_t bits = Font[0x800 + ScreenCode(text[size_t(i)]) * 8 + row];
        // The highest bit is the leftmost pixel. Row + 2 skips the upper margin and i + 1 the left
        // margin cell.
        for (int bit = 0; bit < 8; ++bit)
          if (bits & (0x80 >> bit)) pixels[size_t(row + 2) * FParts->StatusWidth + (i + 1) * 8 + bit] = 0xFFF0F0F0u;
      }
    FParts->Status = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                       FParts->StatusWidth, 12);
    if (FParts->Status == nullptr) return;
    // The last argument is the length of a row in bytes, four for each pixel.
    SDL_UpdateTexture(FParts->Status, nullptr, pixels.data(), FParts->StatusWidth * 4);
    SDL_SetTextureBlendMode(FParts->Status, SDL_BLENDMODE_BLEND);
  }
  if (FParts->Status == nullptr) return;
  // Multiplies the alpha of every pixel, so field and letters fade together; 0.5 gives 127. The
  // clamp keeps the conversion to a byte in range.
  SDL_SetTextureAlphaMod(FParts->Status, uint8_t(std::clamp(opacity, 0.0, 1.0) * 255));
  // In the lower border, clear of the text screen, centred under it.
  const SDL_Rect box{picture.x + (picture.w - FParts->StatusWidth * scale) / 2,
                     picture.y + picture.h - 22 * picture.h / Height, FParts->StatusWidth * scale, 12 * scale};
  SDL_RenderCopy(renderer, FParts->Status, nullptr, &box);
}

// Draws from back to front: black, picture, status line, lamp. Nothing becomes visible before the
// final SDL_RenderPresent.
void SdlWindow::Present(const uint8_t* frame, bool ledLit, const std::string& status, double opacity) {
  emulator::FrameToRgb(frame, Rgb.data());
  SDL_UpdateTexture(FParts->Texture, nullptr, Rgb.data(), Width * 3);
  int w = 0, h = 0;
  // Asked for on every call, so a resized window or a switch to full screen needs no handling of
  // its own.
  SDL_GetRendererOutputSize(FParts->Renderer, &w, &h);
  SDL_Rect picture{};
  // The largest whole scale that fits both ways: 1000 x 700 gives min(2, 2) = 2. In a window
  // smaller than the frame it stays 1, and the negative offsets below crop the picture evenly on
  // both sides.
  int scale = std::max(1, std::min(w / Width, h / Height));
  if (IntegerScale) {
    picture = {(w - Width * scale) / 2, (h - Height * scale) / 2, Width * scale, Height * scale};
  } else {
    // The tighter direction decides. For 768 x 544 the width would allow 2.13 but the height only
    // 2, so the picture is 718 x 544 with 25 black pixels on each side.
    const double fit = std::min(double(w) / (Width * PixelAspect), double(h) / Height);
    const int pw = int(Width * PixelAspect * fit), ph = int(Height * fit);
    picture = {(w - pw) / 2, (h - ph) / 2, pw, ph};
    // The status line and lamp still need a whole scale, taken from the picture's height.
    scale = std::max(1, ph / Height);
  }
  SDL_SetRenderDrawColor(FParts->Renderer, 0, 0, 0, 255);
  // Blackens the bars beside the picture, which the copy below does not cover.
  SDL_RenderClear(FParts->Renderer);
  SDL_RenderCopy(FParts->Renderer, FParts->Texture, nullptr, &picture);
  if (Font != nullptr && !status.empty() && opacity > 0) DrawStatus(status, opacity, picture, scale);
  // The drive LED: a small lamp in the lower right corner, red while lit.
  SDL_Rect lamp{w - 6 * scale - 4, h - 3 * scale - 4, 6 * scale, 3 * scale};
  if (ledLit)
    SDL_SetRenderDrawColor(FParts->Renderer, 255, 40, 30, 255);
  else
    SDL_SetRenderDrawColor(FParts->Renderer, 60, 20, 20, 255);
  SDL_RenderFillRect(FParts->Renderer, &lamp);
  SDL_RenderPresent(FParts->Renderer);
}

}  // namespace c64emu
