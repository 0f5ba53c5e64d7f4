#include "application/Application.h"

#include <SDL.h>
#include <signal.h>

#include "application/KeyMessages.h"

TApplication* Application = nullptr;

namespace {

volatile sig_atomic_t quitSignal = 0;

void OnQuitSignal(int number) {
  quitSignal = number;
}

}  // namespace

void TApplication::Initialize() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A click counts whether or not the window had the keyboard: SDL would otherwise drop a click
  // that it reads within 10 ms of reading the window's focus event, which on a busy machine
  // (events read in one batch per frame) is any click that gives the window the focus.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a wait in progress comes back at once
  for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaction(number, &action, nullptr);
}

bool TApplication::QuitSignalled() {
  return quitSignal != 0;
}

int TApplication::QuitSignal() {
  return quitSignal;
}

bool TApplication::HandleMessage(TMsg& msg) {
  bool handled = false;
  if (OnMessage) OnMessage(msg, handled);
  return handled;
}

void TApplication::ProcessMessages() {
  if (!EventSource) return;
  EventSource([this](const void* sdlEvent) {
    const auto& event = *static_cast<const SDL_Event*>(sdlEvent);
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return;
    const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
    const auto key = showmain::MakeKeyMessage(event.key.keysym.scancode, event.type == SDL_KEYDOWN,
                                              event.key.repeat != 0, alt);
    if (!key) return;
    TMsg msg{key->Message, key->WParam, key->LParam};
    // Unhandled key messages would go to the viewer's window, which has no use for them.
    HandleMessage(msg);
  });
}

void TApplication::WaitForMessages(int milliseconds) {
  if (milliseconds <= 0 || quitSignal != 0) return;
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
    SDL_WaitEventTimeout(nullptr, milliseconds);
  else
    SDL_Delay(static_cast<Uint32>(milliseconds));
}
