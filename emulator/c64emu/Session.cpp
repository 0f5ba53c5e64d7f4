#include "emulator/c64emu/Session.h"

#include <SDL.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <iterator>

#include "emulator/c64emu/QuitSignals.h"
#include "emulator/c64emu/RomFiles.h"
#include "emulator/c64emu/Screenshot.h"
#include "emulator/c64emu/Speed.h"
#include "platform/MessageBox.h"
#include "platform/ReadFile.h"
#include "platform/RuntimeDirectory.h"

namespace c64emu {
namespace {

constexpr const char* Caption = "Frodo";
constexpr platform::UINT WM_COMMAND = platform::WM_COMMAND;
constexpr unsigned NextDiskCommand = 40004, ResetCommand = 40002;

// One PAL frame of the emulated clock: 312 lines of 63 cycles.
constexpr int64_t FrameNanoseconds = int64_t(312) * 63 * 1000000000 / emulator::C64Board::CyclesPerSecond;

// A message box shown with nothing to clean up: a quit signal ends the program while it waits.
void ShowError(const std::string& text) {
  NothingToCleanUp atOnce;
  platform::MessageBoxA(text, Caption);
}

bool IsProgramFileName(const std::string& path) {
  if (path.size() < 4) return false;
  std::string extension = path.substr(path.size() - 4);
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".prg";
}

// A program file holds its load address and at most the whole 64 KB.
constexpr size_t MaxProgramFileBytes = 0x10000 + 2;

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
  std::string prefsError;
  FPrefs = ReadPrefsFile("Frodo.fpr", &problems, &prefsError);
  if (!prefsError.empty()) {
    platform::MessageBoxA("Can't read 'Frodo.fpr': " + prefsError + ".", Caption);
    return false;
  }
  for (const std::string& problem : problems) std::cerr << "c64emu: Frodo.fpr " << problem << " (skipped)\n";

  RomFiles roms;
  std::string error;
  if (!ReadRomFiles("./", roms, &error) ||
      !Board->SetRoms({roms.Basic, roms.Kernal, roms.Character}, &error)) {
    ShowError(error);
    return false;
  }
  // The show starts this program hidden; on its own it opens a window when asked to and a
  // display is there. In a window of its own it needs neither the shared block nor the
  // endpoint (they are for the show); it still offers both when it can.
  const bool windowed =
      (options.ForceWindow || (FPrefs.DisplayType == "WINDOW" && !options.Hidden)) && DisplayAnswers();
  if (options.ForceWindow && !windowed) {
    std::cerr
        << "c64emu: --window needs a display: DISPLAY or WAYLAND_DISPLAY must name one that is running\n";
    return false;
  }
  const bool published = FPublisher.Load("sharedthing.dll", &error);
  // The library's start fails without a private runtime folder; that, not the library, is the cause.
  if (std::string problem = platform::RuntimeDirectoryProblem(); !problem.empty()) {
    if (!published)
      error = "Can't share the picture: " + problem + ".";
    else
      std::cerr << "c64emu: " << problem << "\n";
  }
  if (!published) {
    if (!windowed) {
      ShowError(error);
      return false;
    }
    if (std::filesystem::exists("sharedthing.dll"))
      std::cerr << "c64emu: " << error << " (no shared block)\n";
  }
  if (!FEndpoint.Create("Frodo")) {
    const char* why = platform::FindWindowA("Frodo") != nullptr
                          ? "Another emulator already has the window 'Frodo'."
                          : "Can't create the window 'Frodo'.";
    if (!windowed) {
      FPublisher.Unload();
      ShowError(why);
      return false;
    }
    std::cerr << "c64emu: " << why << " (no posted keys)\n";
  }
  if (options.TrueDrive) FDrive.UseTrueDrive();
  if (!FDrive.LoadRom(roms.Drive, &error)) {
    std::cerr << "c64emu: 1541 ROM: " << error << "; drive 8 is off\n";
    if (options.TrueDrive)
      std::cerr << "c64emu: --drive true needs a \"1541 ROM\" with a DOS for the drive's own processor, "
                   "and there is none yet; --drive fast has the DOS-level drive\n";
  }
  if (FPrefs.DriveType8 != "D64")
    std::cerr << "c64emu: DriveType8 " << Shortened(FPrefs.DriveType8)
              << " is not supported; drive 8 takes D64 images\n";
  if (!FDrive.Attach(FPrefs.DrivePath8, &error)) std::cerr << "c64emu: " << error << "; drive 8 is empty\n";

  if (!options.File.empty() && !OpenFile(options.File, options.Autostart)) {
    End();
    return false;
  }
  if (windowed) {
    Window = std::make_unique<SdlWindow>();
    if (!Window->Open(options.Symbolic, &error)) {
      std::cerr << "c64emu: " << error << "\n";
      Window.reset();
      if (options.ForceWindow || !published) {  // nothing would show the C64
        End();
        return false;
      }
    }
  }
  Board->SetCiaModel(options.NewCias ? emulator::CiaModel::Mos8521 : emulator::CiaModel::Mos6526);
  Board->Reset();
  if (options.Warp) HotKeyPressed(HotKey::WarpToggle);
  Sound.Start(*Board, FPrefs, options.Hidden, std::cerr);
  Sound.SetMuted(IsWarping() || !FPrefs.LimitSpeed);
  return true;
}

void Session::ResetMachine() {
  Board->Reset();
  FDrive.Reset();
  Keys.ReleaseAll();
  Typer.Clear();
  Input.Clear();
  ApplyKeys();
}

void Session::ApplyKeys() {
  Keys.Apply(Board->Keyboard);
  Typer.Apply(Board->Keyboard);
}

bool Session::OpenFile(const std::string& path, bool start) {
  std::string error;
  if (IsProgramFileName(path)) {
    std::vector<uint8_t> bytes;
    ProgramFile program;
    if (!platform::ReadWholeFile(path, bytes, &error, MaxProgramFileBytes) ||
        !ParseProgramFile(bytes, program, &error)) {
      std::cerr << "c64emu: " << path << ": " << error << "\n";
      return false;
    }
    FAutostart.StartProgram(std::move(program));
    return true;
  }
  if (!FDrive.Attach(path, &error)) {
    std::cerr << "c64emu: " << error << "\n";
    return false;
  }
  if (start) FAutostart.StartDisk();
  return true;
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
      if (*action == KeyAction::Matrix) ApplyKeys();
      if (down && *action == KeyAction::Restore) Board->PressRestore();
      if (down && *action == KeyAction::Reset) ResetMachine();
      break;
    }
    default:
      break;  // everything else, the other key messages included, has no meaning here
  }
}

void Session::HotKeyPressed(HotKey key) {
  switch (key) {
    case HotKey::NextDisk:
      FDrive.NextDisk();
      break;
    case HotKey::WarpHeld:
      WarpHeld = true;
      break;
    case HotKey::WarpReleased:
      WarpHeld = false;
      break;
    case HotKey::WarpToggle:
      WarpOn = !WarpOn;
      break;
    case HotKey::Pause:
      Paused = !Paused;
      break;
    case HotKey::Screenshot: {
      std::string error, path = SaveScreenshot(Board->Frame(), &error);
      std::cerr << "c64emu: " << (path.empty() ? error : "screenshot " + path) << "\n";
      break;
    }
  }
  SetWarping(WarpOn || WarpHeld);
  Sound.SetMuted(IsWarping() || !FPrefs.LimitSpeed);
  const char* mark = Paused ? " [PAUSED]" : IsWarping() ? " [WARP]" : "";
  if (Window && mark != Mark) Window->SetTitle(Mark = mark);
}

void Session::EmulateFrame() {
  Input.HandOn([this] { return Typer.Idle(); }, [this] { return Queue->Waiting() == 0; },
               [this](const PostedMessage& m) { Queue->Post(m); }, [this](char c) { Typer.Type(c); });
  Queue->HandleDue(FFrame++, [this](const PostedMessage& m) { Handle(m.Message, m.WParam, m.LParam); });
  if (Typer.Step()) ApplyKeys();
  FAutostart.Frame(*Board, Typer);
  if (Window) {
    const uint8_t lines = uint8_t(~Window->JoystickBits() | 0xE0);
    Board->Keyboard.Joystick2 = Window->JoystickPort() == 2 ? lines : 0xFF;
    Board->Keyboard.Joystick1 = Window->JoystickPort() == 1 ? lines : 0xFF;
  }
  Board->RunFrame();
  Sound.AfterFrame();
  FPublisher.Publish(Board->Frame(), FDrive.LedLit());
}

void Session::Run(const std::atomic<bool>& stop) {
  WindowEvents events{[&](platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
                        // Queued as posted keys are, so that a key let go within a frame is still seen.
                        if (const PcKey* key = FindPcKey(0, lParam)) wParam = key->VirtualKey;
                        Input.Add({false, 0, {message, wParam, lParam}});
                      },
                      [this](char c) {
                        Input.Add({true, c, {}});
                      },
                      [this](HotKey key) { HotKeyPressed(key); },
                      [this](const std::string& path) { OpenFile(path, true); }};
  timespec next{}, lastPresent{}, lastPump{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  while (!stop) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Running fast, events are fetched every 5 ms rather than every frame: that leaves the
    // time to the C64.
    if (!(IsWarping() || !FPrefs.LimitSpeed) || Difference(now, lastPump) >= 5000000) {
      lastPump = now;
      if (Window && !Window->Pump(events)) break;
      std::optional<platform::WindowMessage> message;
      for (size_t taken = 0;
           taken < PostedKeyQueue::TakenPerFrame && !Queue->Full() && (message = FEndpoint.Poll()); taken++)
        Queue->Post({message->Message, message->WParam, message->LParam});
    }
    if (!Paused) EmulateFrame();
    const bool fast = IsWarping() || !FPrefs.LimitSpeed;
    // Running fast, the window shows 25 pictures a second: drawing every frame would slow it.
    if (Window && (!fast || Difference(now, lastPresent) >= 40000000)) {
      Window->Present(Board->Frame(), FDrive.LedLit());
      lastPresent = now;
    }
    if (fast && !Paused) {
      next = now;
      continue;
    }
    AddNanoseconds(next, FrameNanoseconds);
    if (Difference(now, next) > 5 * FrameNanoseconds) next = now;  // far behind: no catching up
    while (!stop && clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {}
  }
}

void Session::End() {
  Sound.Stop();
  Window.reset();
  FEndpoint.Close();
  if (std::string error; !FDrive.Flush(&error)) std::cerr << "c64emu: " << error << "\n";
  FPublisher.Unload();
}

}  // namespace c64emu
