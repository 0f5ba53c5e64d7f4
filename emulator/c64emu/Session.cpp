#include "emulator/c64emu/Session.h"

#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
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

bool DisplayPresent() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* value = std::getenv(name); value != nullptr && *value != '\0') return true;
  return false;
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

bool StartedByShow() {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/%d/exe", int(getppid()));
  char target[4096];
  ssize_t length = readlink(link, target, sizeof target - 1);
  if (length <= 0) return false;
  std::string path(target, size_t(length));
  std::string name = path.substr(path.find_last_of('/') + 1);
  return name == "c64show";
}

Session::Session() : board_(std::make_unique<emulator::C64Board>()), drive_(*board_) {}

Session::~Session() {
  End();
}

bool Session::Start(const SessionOptions& options) {
  std::vector<std::string> problems;
  prefs_ = ReadPrefsFile("Frodo.fpr", &problems);
  for (const std::string& problem : problems) std::cerr << "c64emu: Frodo.fpr " << problem << " (skipped)\n";

  RomFiles roms;
  std::string error;
  if (!ReadRomFiles("./", roms, error) ||
      !board_->SetRoms({roms.Basic, roms.Kernal, roms.Character}, &error)) {
    platform::MessageBoxA(error, Caption);
    return false;
  }
  if (!publisher_.Load("sharedthing.dll", error)) {
    platform::MessageBoxA(error, Caption);
    return false;
  }
  if (!endpoint_.Create("Frodo")) {
    platform::MessageBoxA(platform::FindWindowA("Frodo") != nullptr
                              ? "Another emulator already has the window 'Frodo'."
                              : "Can't create the window 'Frodo'.",
                          Caption);
    publisher_.Unload();
    return false;
  }
  if (!drive_.LoadRom(roms.Drive, &error)) std::cerr << "c64emu: 1541 ROM: " << error << "; drive 8 is off\n";
  if (prefs_.DriveType8 != "D64")
    std::cerr << "c64emu: DriveType8 " << prefs_.DriveType8
              << " is not supported; drive 8 takes D64 images\n";
  if (!drive_.Attach(prefs_.DrivePath8, &error)) std::cerr << "c64emu: " << error << "; drive 8 is empty\n";

  bool wantWindow =
      options.ForceWindow || (prefs_.DisplayType == "WINDOW" && DisplayPresent() && !StartedByShow());
  if (wantWindow) {
    window_ = std::make_unique<SdlWindow>();
    if (!window_->Open(error)) {
      std::cerr << "c64emu: " << error << "\n";
      window_.reset();
      if (options.ForceWindow) {
        End();
        return false;
      }
    }
  }
  board_->Reset();
  return true;
}

void Session::ResetMachine() {
  board_->Reset();
  drive_.Reset();
  keys_.ReleaseAll();
  keys_.Apply(board_->Keyboard);
}

void Session::Handle(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (lParam != 0) break;  // only commands from a menu or accelerator
      if ((wParam & 0xFFFF) == NextDiskCommand) drive_.NextDisk();
      if ((wParam & 0xFFFF) == ResetCommand) ResetMachine();
      break;
    case platform::WM_KEYDOWN:
    case platform::WM_SYSKEYDOWN:
    case platform::WM_KEYUP:
    case platform::WM_SYSKEYUP: {
      std::optional<KeyAction> action = keys_.Message(message, wParam, lParam);
      if (!action) break;
      bool down = message == platform::WM_KEYDOWN || message == platform::WM_SYSKEYDOWN;
      if (*action == KeyAction::Matrix) keys_.Apply(board_->Keyboard);
      if (down && *action == KeyAction::Restore) board_->PressRestore();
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
                      [this] { drive_.NextDisk(); },
                      [this](const std::string& path) {
                        std::string error;
                        if (!drive_.Attach(path, &error)) std::cerr << "c64emu: " << error << "\n";
                      }};
  timespec next{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  while (!stop) {
    auto handle = [this](const PostedMessage& m) { Handle(m.Message, m.WParam, m.LParam); };
    while (auto message = endpoint_.Poll())
      queue_->Post({message->Message, message->WParam, message->LParam}, handle);
    queue_->HandleDue(frame_++, handle);
    if (window_ && !window_->Pump(events)) break;
    board_->RunFrame();
    publisher_.Publish(board_->Frame(), drive_.LedLit());
    if (window_) window_->Present(board_->Frame(), drive_.LedLit());
    if (!prefs_.LimitSpeed) continue;
    AddNanoseconds(next, FrameNanoseconds);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (Difference(now, next) > 5 * FrameNanoseconds) next = now;  // far behind: no catching up
    while (!stop && clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {}
  }
}

void Session::End() {
  window_.reset();
  endpoint_.Close();
  drive_.Flush();
  publisher_.Unload();
}

}  // namespace c64emu
