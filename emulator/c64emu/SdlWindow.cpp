#include "emulator/c64emu/SdlWindow.h"

#include <SDL.h>

#include <algorithm>

#include "emulator/FrameOutput.h"

namespace c64emu {
namespace {

// SDL's key positions as set-1 scan codes (and the extended flag): what a PC keyboard sends.
struct ScanCode {
  SDL_Scancode Sdl;
  uint8_t Code;
  bool Extended;
};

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

constexpr int Width = emulator::Vic6569::FrameWidth, Height = emulator::Vic6569::FrameHeight;

}  // namespace

struct SdlWindow::Parts {
  SDL_Window* Window = nullptr;
  SDL_Renderer* Renderer = nullptr;
  SDL_Texture* Texture = nullptr;
};

SdlWindow::SdlWindow() : FParts(std::make_unique<Parts>()), Rgb(emulator::FrameRgbBytes) {}

SdlWindow::~SdlWindow() {
  if (FParts->Texture != nullptr) SDL_DestroyTexture(FParts->Texture);
  if (FParts->Renderer != nullptr) SDL_DestroyRenderer(FParts->Renderer);
  if (FParts->Window != nullptr) {
    SDL_DestroyWindow(FParts->Window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

bool SdlWindow::Open(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  FParts->Window = SDL_CreateWindow("C64", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, Width * 2,
                                    Height * 2, SDL_WINDOW_RESIZABLE);
  if (FParts->Window != nullptr) FParts->Renderer = SDL_CreateRenderer(FParts->Window, -1, 0);
  if (FParts->Renderer != nullptr)
    FParts->Texture = SDL_CreateTexture(FParts->Renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                        Width, Height);
  if (FParts->Texture == nullptr) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
  return true;
}

bool SdlWindow::Pump(const WindowEvents& events) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        return false;
      case SDL_DROPFILE:
        if (event.drop.file != nullptr) {
          events.DroppedFile(event.drop.file);
          SDL_free(event.drop.file);
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        bool down = event.type == SDL_KEYDOWN;
        if (event.key.keysym.scancode == SDL_SCANCODE_F9) {
          if (down && !event.key.repeat) events.NextDisk();
          break;
        }
        for (const ScanCode& code : scanCodes) {
          if (code.Sdl != event.key.keysym.scancode) continue;
          uint64_t lParam = 1 | uint64_t(code.Code) << 16 | uint64_t(code.Extended) << 24;
          if (!down || event.key.repeat) lParam |= 1ull << 30;  // previous state: down
          if (!down) lParam |= 1ull << 31;                      // transition: released
          events.KeyMessage(down ? 0x0100 : 0x0101, 0, platform::LPARAM(lParam));
          break;
        }
        break;
      }
      default:
        break;
    }
  }
  return true;
}

void SdlWindow::Present(const uint8_t* frame, bool ledLit) {
  emulator::FrameToRgb(frame, Rgb.data());
  SDL_UpdateTexture(FParts->Texture, nullptr, Rgb.data(), Width * 3);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(FParts->Renderer, &w, &h);
  int scale = std::max(1, std::min(w / Width, h / Height));
  SDL_Rect picture{(w - Width * scale) / 2, (h - Height * scale) / 2, Width * scale, Height * scale};
  SDL_SetRenderDrawColor(FParts->Renderer, 0, 0, 0, 255);
  SDL_RenderClear(FParts->Renderer);
  SDL_RenderCopy(FParts->Renderer, FParts->Texture, nullptr, &picture);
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
