/*
 * Checks how showmain::MakeKeyMessage turns an SDL scancode and three flags (down, repeat, alt)
 * into a Windows key message. A table compares the message number, key code and packed lParam of
 * each result, and a second test covers scancodes that must give an empty result. The function is
 * called directly, so no SDL window or event loop is needed.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "application/KeyMessages.h"

namespace {

TEST(KeyMessages, KeysBecomeWindowsKeyMessages) {
  struct Case {
    const char* what;
    int scancode;
    bool down, repeat, alt;
    uint32_t message;
    uint64_t wParam;
    uint32_t lParam;
  };
  // lParam holds the repeat count 1 in its low word, the scan code in bits 16 to 23, and flags
  // above: bit 24 extended key, bit 29 alt, bit 30 key was down before, bit 31 release. So L up is
  // 0x26 << 16 | 1 with bits 30 and 31 added, 0xC0260001. F10 uses the system message numbers even
  // without alt, and then bit 29 stays clear.
  const Case cases[] = {
      {"L down", SDL_SCANCODE_L, true, false, false, 0x100, 'L', 0x00260001},
      {"L up", SDL_SCANCODE_L, false, false, false, 0x101, 'L', 0xC0260001},
      {"right auto-repeat", SDL_SCANCODE_RIGHT, true, true, false, 0x100, 0x27, 0x414D0001},
      {"return", SDL_SCANCODE_RETURN, true, false, false, 0x100, 0x0D, 0x001C0001},
      {"keypad enter is extended", SDL_SCANCODE_KP_ENTER, true, false, false, 0x100, 0x0D, 0x011C0001},
      {"left shift", SDL_SCANCODE_LSHIFT, true, false, false, 0x100, 0x10, 0x002A0001},
      {"right shift", SDL_SCANCODE_RSHIFT, false, false, false, 0x101, 0x10, 0xC0360001},
      {"comma", SDL_SCANCODE_COMMA, true, false, false, 0x100, 0xBC, 0x00330001},
      {"F12", SDL_SCANCODE_F12, true, false, false, 0x100, 0x7B, 0x00580001},
      {"escape", SDL_SCANCODE_ESCAPE, true, false, false, 0x100, 0x1B, 0x00010001},
      {"alt+x is a system key", SDL_SCANCODE_X, true, false, true, 0x104, 'X', 0x202D0001},
      {"F10 is a system key", SDL_SCANCODE_F10, false, false, false, 0x105, 0x79, 0xC0440001},
  };
  for (const Case& c : cases) {
    const auto message = showmain::MakeKeyMessage(c.scancode, c.down, c.repeat, c.alt);
    ASSERT_TRUE(message) << c.what;
    EXPECT_EQ(message->Message, c.message) << c.what;
    EXPECT_EQ(message->WParam, c.wParam) << c.what;
    // The cast keeps the low 32 bits, so releases, which have bit 31 set, compare equal whatever
    // the sign of LParam.
    EXPECT_EQ(static_cast<uint32_t>(message->LParam), c.lParam)
        << std::hex << c.what << " " << message->LParam;
  }
}

TEST(KeyMessages, KeysWithoutACounterpartGiveNothing) {
  // Two kinds of refusal: valid scancodes that have no key code to map to, and numbers below or
  // beyond SDL's scancode range, which must not be used as an index.
  EXPECT_FALSE(showmain::MakeKeyMessage(SDL_SCANCODE_UNKNOWN, true, false, false));
  EXPECT_FALSE(showmain::MakeKeyMessage(SDL_SCANCODE_AUDIOPLAY, true, false, false));
  EXPECT_FALSE(showmain::MakeKeyMessage(-1, true, false, false));
  EXPECT_FALSE(showmain::MakeKeyMessage(100000, true, false, false));
}

}  // namespace
