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

Session::Session() : Board(std::make_unique<emulator::C64Board>()), FDrive(*Board) {}

Session::~Session() {
  End();
}

bool Session::Start(const SessionOptions& options) {
  std::vector<std::string> problems;
  std::string prefsError;
  FPrefs = ReadPrefsFile("Frodo.fpr", &problems, &prefsError);
  if (!prefsError.empty()) {
    platform::MessageBoxA("Can't read 'Frodo.fpr': " + prefsError + ".", Caption);
    return false;
  }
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
    std::cerr << "c64emu: DriveType8 " << Shortened(FPrefs.DriveType8)
              << " is not supported; drive 8 takes D64 images\n";
  if (!FDrive.Attach(FPrefs.DrivePath8, &error)) std::cerr << "c64emu: " << error << "; drive 8 is empty\n";

  bool wantWindow =
      options.ForceWindow || (FPrefs.DisplayType == "WINDOW" && DisplayPresent() && !StartedByShow());
  if (wantWindow) {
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
    std::optional<platform::WindowMessage> message;
    for (size_t taken = 0;
         taken < PostedKeyQueue::TakenPerFrame && !Queue->Full() && (message = FEndpoint.Poll()); taken++)
      Queue->Post({message->Message, message->WParam, message->LParam});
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
