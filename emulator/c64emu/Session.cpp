#include "emulator/c64emu/Session.h"

#include <SDL.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "emulator/c64emu/RomFiles.h"
#include "platform/MessageBox.h"

namespace c64emu {
namespace {

constexpr const char* Caption = "Frodo";
constexpr platform::UINT WM_COMMAND = platform::WM_COMMAND;
constexpr unsigned NextDiskCommand = 40004, ResetCommand = 40002;

// One PAL frame of the emulated clock: 312 lines of 63 cycles.
constexpr int64_t FrameNanoseconds = int64_t(312) * 63 * 1000000000 / emulator::C64Board::CyclesPerSecond;

// A display named in the environment that answers: one without a server would leave SDL drawing
// off screen, where nobody sees it.
bool DisplayAnswers() {
  bool named = false;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* value = std::getenv(name); value != nullptr && *value != '\0') named = true;
  if (!named || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool real =
      driver != nullptr && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return real;
}

void AddNanoseconds(timespec& at, int64_t nanoseconds) {
  at.tv_nsec += nanoseconds;
  while (at.tv_nsec >= 1000000000) {
    at.tv_nsec -= 1000000000;
    at.tv_sec++;
  }
}

int64_t Difference(const timespec& a, const timespec& b) {
  return (int64_t(a.tv_sec) - b.tv_sec) * 1000000000 + (a.tv_nsec - b.tv_nsec);
}

}  // namespace

Session::Session() : Board(std::make_unique<emulator::C64Board>()), FDrive(*Board) {}

Session::~Session() {
  End();
}

bool Session::Start(const SessionOptions& options) {
  std::vector<std::string> problems;
  FPrefs = ReadPrefsFile("Frodo.fpr", &problems);
  for (const std::string& problem : problems) std::cerr << "c64emu: Frodo.fpr " << problem << " (skipped)\n";

  RomFiles roms;
  std::string error;
  if (!ReadRomFiles("./", roms, error) ||
      !Board->SetRoms({roms.Basic, roms.Kernal, roms.Character}, &error)) {
    platform::MessageBoxA(error, Caption);
    return false;
  }
  if (!FPublisher.Load("sharedthing.dll", error)) {
    platform::MessageBoxA(error, Caption);
    return false;
  }
  if (!FEndpoint.Create("Frodo")) {
    platform::MessageBoxA(platform::FindWindowA("Frodo") != nullptr
                              ? "Another emulator already has the window 'Frodo'."
                              : "Can't create the window 'Frodo'.",
                          Caption);
    FPublisher.Unload();
    return false;
  }
  if (!FDrive.LoadRom(roms.Drive, &error)) std::cerr << "c64emu: 1541 ROM: " << error << "; drive 8 is off\n";
  if (FPrefs.DriveType8 != "D64")
    std::cerr << "c64emu: DriveType8 " << FPrefs.DriveType8
              << " is not supported; drive 8 takes D64 images\n";
  if (!FDrive.Attach(FPrefs.DrivePath8, &error)) std::cerr << "c64emu: " << error << "; drive 8 is empty\n";

  // The show starts this program hidden; on its own it opens a window when asked to and a
  // display is there.
  const bool wantWindow = options.ForceWindow || (FPrefs.DisplayType == "WINDOW" && !options.Hidden);
  if (wantWindow && !DisplayAnswers()) {
    if (options.ForceWindow) {
      std::cerr
          << "c64emu: --window needs a display: DISPLAY or WAYLAND_DISPLAY must name one that is running\n";
      End();
      return false;
    }
  } else if (wantWindow) {
    Window = std::make_unique<SdlWindow>();
    if (!Window->Open(error)) {
      std::cerr << "c64emu: " << error << "\n";
      Window.reset();
      if (options.ForceWindow) {
        End();
        return false;
      }
    }
  }
  Board->Reset();
  return true;
}

void Session::ResetMachine() {
  Board->Reset();
  FDrive.Reset();
  Keys.ReleaseAll();
  Keys.Apply(Board->Keyboard);
}

void Session::Handle(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (lParam != 0) break;  // only commands from a menu or accelerator
      if ((wParam & 0xFFFF) == NextDiskCommand) FDrive.NextDisk();
      if ((wParam & 0xFFFF) == ResetCommand) ResetMachine();
      break;
    case platform::WM_KEYDOWN:
    case platform::WM_SYSKEYDOWN:
    case platform::WM_KEYUP:
    case platform::WM_SYSKEYUP: {
      std::optional<KeyAction> action = Keys.Message(message, wParam, lParam);
      if (!action) break;
      bool down = message == platform::WM_KEYDOWN || message == platform::WM_SYSKEYDOWN;
      if (*action == KeyAction::Matrix) Keys.Apply(Board->Keyboard);
      if (down && *action == KeyAction::Restore) Board->PressRestore();
      if (down && *action == KeyAction::Reset) ResetMachine();
      break;
    }
    default:
      break;  // everything else, the other key messages included, has no meaning here
  }
}

void Session::Run(const std::atomic<bool>& stop) {
  WindowEvents events{[this](platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
                        Handle(message, wParam, lParam);
                      },
                      [this] { FDrive.NextDisk(); },
                      [this](const std::string& path) {
                        std::string error;
                        if (!FDrive.Attach(path, &error)) std::cerr << "c64emu: " << error << "\n";
                      }};
  timespec next{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  while (!stop) {
    auto handle = [this](const PostedMessage& m) { Handle(m.Message, m.WParam, m.LParam); };
    while (auto message = FEndpoint.Poll())
      Queue->Post({message->Message, message->WParam, message->LParam}, handle);
    Queue->HandleDue(FFrame++, handle);
    if (Window && !Window->Pump(events)) break;
    Board->RunFrame();
    FPublisher.Publish(Board->Frame(), FDrive.LedLit());
    if (Window) Window->Present(Board->Frame(), FDrive.LedLit());
    if (!FPrefs.LimitSpeed) continue;
    AddNanoseconds(next, FrameNanoseconds);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (Difference(now, next) > 5 * FrameNanoseconds) next = now;  // far behind: no catching up
    while (!stop && clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {}
  }
}

void Session::End() {
  Window.reset();
  FEndpoint.Close();
  FDrive.Flush();
  FPublisher.Unload();
}

}  // namespace c64emu
