#include "emulator/c64emu/Session.h"

#include <SDL.h>
#include <poll.h>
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

#include "emulator/c64emu/Petscii.h"
#include "emulator/c64emu/QuitSignals.h"
#include "emulator/c64emu/RomFiles.h"
#include "emulator/c64emu/Screenshot.h"
#include "emulator/c64emu/Speed.h"
#include "emulator/host/FrameOutput.h"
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
  // display is there.
  const bool windowed =
      (options.ForceWindow || (FPrefs.DisplayType == "WINDOW" && !options.Hidden)) && DisplayAnswers();
  if (options.ForceWindow && !windowed) {
    std::cerr
        << "c64emu: --window needs a display: DISPLAY or WAYLAND_DISPLAY must name one that is running\n";
    return false;
  }
  // The shared block and the endpoint "Frodo" are how the show finds its emulator and reads its
  // picture: only the one it starts (without a window) offers them. A C64 a person runs in a
  // window answers no show, so a show started next to it starts its own, and this one never
  // draws into the picture of a show that runs.
  if (!windowed) {
    if (!FPublisher.Load("sharedthing.dll", &error)) {
      // The library's start fails without a private runtime folder; that, not the library, is
      // the cause.
      if (std::string problem = platform::RuntimeDirectoryProblem(); !problem.empty())
        error = "Can't share the picture: " + problem + ".";
      ShowError(error);
      return false;
    }
    if (std::string problem = platform::RuntimeDirectoryProblem(); !problem.empty())
      std::cerr << "c64emu: " << problem << "\n";
    if (!FEndpoint.Create("Frodo")) {
      FPublisher.Unload();
      ShowError(platform::FindWindowA("Frodo") != nullptr ? "Another emulator already has the window 'Frodo'."
                                                           : "Can't create the window 'Frodo'.");
      return false;
    }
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

  FStatus.SetHidden(!options.Status);
  FAutostart.SetReport([this](const std::string& text) { FStatus.Show(text); });
  if (!options.File.empty() && !OpenFile(options.File, options.Autostart ? Open::Start : Open::AttachOnly)) {
    End();
    return false;
  }
  if (windowed) {
    Window = std::make_unique<SdlWindow>();
    FontRom = roms.Character;
    Window->SetFont(FontRom.data());
    if (!Window->Open(options.Symbolic, &error)) {  // nothing would show the C64
      std::cerr << "c64emu: " << error << "\n";
      Window.reset();
      End();
      return false;
    }
  }
  Board->SetCiaModel(options.NewCias ? emulator::CiaModel::Mos8521 : emulator::CiaModel::Mos6526);
  Board->Reset();
  // The window's first picture takes long (the window comes up): before the sound starts.
  if (Window) Window->Present(Board->Frame(), false);
  if (options.Warp) HotKeyPressed(HotKey::WarpToggle);
  // On its own it plays a 6581 unless told otherwise; the show's stays silent (SidAudio).
  if (!options.Sid.empty())
    FPrefs.SIDType = options.Sid;
  else if (!FPrefs.SIDTypeGiven)
    FPrefs.SIDType = "6581";
  Sound.SetVolume(options.Volume);
  Sound.Start(*Board, FPrefs, options.Hidden, std::cerr);
  Sound.SetMuted(IsWarping() || !FPrefs.LimitSpeed);
  PendingType = options.Type;
  if (options.Monitor) OpenMonitor("--monitor");
  return true;
}

void Session::ResetMachine() {
  Board->Reset();
  FDrive.Reset();
  Keys.ReleaseAll();
  Typer.Clear();
  Paste.Clear();
  FAutostart.Cancel();
  Input.Clear();
  ApplyKeys();
}

bool Session::LowerCase() const {
  return Board->Vic.Peek(0x18) & 0x02;  // the character set's lower-case half
}

void Session::TypeCharacter(char c) {
  if (c == DeleteForward) {
    Typer.TypeKey({emulator::KeyByName("CRSRRIGHT").value(), false});
    Typer.TypeKey({emulator::KeyByName("INSTDEL").value(), false});
    return;
  }
  if (!Typer.Type(c, LowerCase())) {
    if (Typer.Full())
      FStatus.Show("Typing faster than the C64 takes it: a key was left out");
    else
      FStatus.Show(std::string("The C64 has no key for '") + c + "'");
  }
}

void Session::PasteText(const std::string& text) {
  const PetsciiText petscii = ToPetscii(text, LowerCase());
  const size_t taken = Paste.Add(petscii.Codes.data(), petscii.Codes.size());
  std::string message = "Typing " + std::to_string(taken) + " characters";
  if (petscii.RefusedCount > 0) message += ", not " + petscii.Refused + " (no C64 keys)";
  if (taken < petscii.Codes.size()) message += ", " + std::to_string(petscii.Codes.size() - taken) + " more did not fit";
  FStatus.Show(message);
}

void Session::ApplyKeys() {
  Keys.Apply(Board->Keyboard);
  Typer.Apply(Board->Keyboard);
}

bool Session::OpenFile(const std::string& path, Open how) {
  std::string error;
  const std::string name = std::filesystem::path(path).filename().string();
  if (IsProgramFileName(path)) {
    std::vector<uint8_t> bytes;
    ProgramFile program;
    if (!platform::ReadWholeFile(path, bytes, &error, MaxProgramFileBytes) ||
        !ParseProgramFile(bytes, program, &error)) {
      FStatus.Show(name + ": " + error);
      return false;
    }
    if (how == Open::AttachOnly && FFrame > 0) {
      PlaceProgram(*Board, program);
      FStatus.Show(name + " is in memory");
      return true;
    }
    if (how == Open::Restart) ResetMachine();
    FAutostart.StartProgram(std::move(program));
    if (how == Open::Restart) FStatus.Show("Starting " + name);
    return true;
  }
  if (!FDrive.Attach(path, &error)) {
    FStatus.Show(error);
    return false;
  }
  if (how == Open::Restart) ResetMachine();
  if (how != Open::AttachOnly) FAutostart.StartDisk();
  FStatus.Show((how == Open::AttachOnly ? "Drive 8: " : "Starting drive 8: ") + name);
  return true;
}

void Session::Handle(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (lParam != 0) break;  // only commands from a menu or accelerator
      if ((wParam & 0xFFFF) == NextDiskCommand) HotKeyPressed(HotKey::NextDisk);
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
    case HotKey::NextDisk: {
      const std::string before = FDrive.ImagePath();
      FDrive.NextDisk();
      const std::string now = FDrive.ImagePath();
      if (!Window) break;  // the show's own step through its disks: nothing to tell
      if (now.empty())
        FStatus.Show("Drive 8 is empty");
      else
        FStatus.Show("Drive 8: " + std::filesystem::path(now).filename().string() +
                     (now == before ? " (no next disk)" : ""));
      break;
    }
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
      Sound.ExpectGap();
      break;
    case HotKey::Screenshot: {
      std::string error, path = SaveScreenshot(Board->Frame(), &error);
      FStatus.Show(path.empty() ? error : "screenshot " + path);
      break;
    }
    case HotKey::Mute:
      Sound.SetSilenced(!Sound.IsSilenced());
      FStatus.Show(!Sound.Playing()      ? "No sound (--sid none or no SID chosen)"
                   : Sound.IsSilenced() ? "Sound off"
                                        : "Sound on");
      break;
    case HotKey::VolumeDown:
    case HotKey::VolumeUp:
      Sound.SetVolume(Sound.VolumePercent() + (key == HotKey::VolumeUp ? 10 : -10));
      Sound.SetSilenced(false);
      FStatus.Show("Volume " + std::to_string(Sound.VolumePercent()) + "%");
      break;
    case HotKey::FullScreen:
      if (Window) Window->ToggleFullScreen();
      break;
    case HotKey::Monitor:
      if (!MonitorOpen) OpenMonitor("Alt+M");
      break;
    case HotKey::SaveSnapshot:
    case HotKey::LoadSnapshot:
      break;
  }
  SetWarping(WarpOn || WarpHeld);
  Sound.SetMuted(IsWarping() || !FPrefs.LimitSpeed);
  ShowMarks();
}

void Session::ShowMarks() {
  const char* mark = Paused ? " [PAUSED]" : IsWarping() ? " [WARP]" : "";
  FStatus.SetLasting(MonitorOpen ? "Monitor (on the terminal)" : Paused ? "Paused" : IsWarping() ? "Warp" : "");
  if (Window && mark != Mark) Window->SetTitle(Mark = mark);
}

void Session::EmulateFrame() {
  // SHIFT as the C64 saw it in the last frame, before this frame's keys change it.
  static const emulator::C64Key rightShift = emulator::KeyByName("RSHIFT").value();
  const bool shiftSeen = Board->Keyboard.IsPressed(emulator::LeftShiftKey) || Board->Keyboard.IsPressed(rightShift);
  Input.HandOn([this] { return Typer.Idle(); }, [this] { return Queue->Waiting() == 0; },
               [this](const PostedMessage& m) { Queue->Post(m); }, [this](char c) { TypeCharacter(c); });
  Queue->HandleDue(FFrame++, [this](const PostedMessage& m) { Handle(m.Message, m.WParam, m.LParam); });
  if (Typer.Step(shiftSeen)) ApplyKeys();
  FAutostart.Frame(*Board, Typer);
  if (!PendingType.empty() && !FAutostart.Active() && Typer.Idle()) {
    if (!BootSeen) BootSeen = emulator::ScreenText(*Board).find("READY.") != std::string::npos;
    if (BootSeen) {
      PasteText(PendingType);
      PendingType.clear();
    }
  }
  Paste.Frame(*Board);
  if (Window) {
    const uint8_t lines = uint8_t(~Window->JoystickBits() | 0xE0);
    Board->Keyboard.Joystick2 = Window->JoystickPort() == 2 ? lines : 0xFF;
    Board->Keyboard.Joystick1 = Window->JoystickPort() == 1 ? lines : 0xFF;
  }
  if (FMonitor.HasBreakpoints() || MidFrame) {
    if (!RunFrameWatching()) return;
  } else {
    Board->RunFrame();
  }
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
                        if (!Input.Add({true, c, {}})) FStatus.Show("Typing faster than the C64 takes it: a key was left out");
                      },
                      [this](const std::string& text) { FStatus.Show("The C64 has no key for '" + text + "'"); },
                      [this](HotKey key) { HotKeyPressed(key); },
                      [this](const std::string& path, bool attachOnly) {
                        OpenFile(path, attachOnly ? Open::AttachOnly : Open::Restart);
                      },
                      [this](const std::string& text) { PasteText(text); }};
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
    if (MonitorOpen) ReadMonitorInput();
    if (!Paused && !MonitorOpen) EmulateFrame();
    const bool fast = IsWarping() || !FPrefs.LimitSpeed;
    // Running fast, the window shows 25 pictures a second: drawing every frame would slow it.
    // Behind the clock on a busy machine, frames go undrawn (at least ten pictures a second
    // still are): drawing costs far more than the C64 itself, and the sound must not wait.
    const bool behind = !fast && Difference(now, next) > FrameNanoseconds;
    const int64_t sincePresent = Difference(now, lastPresent);
    if (Window && (fast || behind ? sincePresent >= (fast ? 40000000 : 100000000) : true)) {
      double opacity = 0;
      const std::string status = FStatus.Text(StatusLine::Clock::now(), opacity);
      Window->Present(Board->Frame(), FDrive.LedLit(), status, opacity);
      lastPresent = now;
    }
    if (fast && !Paused) {
      next = now;
      continue;
    }
    AddNanoseconds(next, FrameNanoseconds);
    // Behind after the machine was busy: frames run back to back to catch up (the sound's buffer
    // covers that long); far behind, the lost time is let go.
    if (Difference(now, next) > 8 * FrameNanoseconds) next = now;
    while (!stop && clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {}
  }
}

void Session::OpenMonitor(const std::string& why) {
  MonitorOpen = true;
  Sound.ExpectGap();
  FStatus.SetLasting("Monitor (on the terminal)");
  std::cout << "\nc64emu monitor (" << why << "; h lists the commands, g goes on)\n"
            << FMonitor.Where(*Board) << "(monitor) " << std::flush;
}

void Session::ReadMonitorInput() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, 0) <= 0) return;
  char bytes[4096];
  const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
  if (n <= 0) {  // no terminal to read from: the C64 goes on
    std::cout << "\nc64emu: the monitor's input has ended; going on\n" << std::flush;
    MonitorOpen = false;
    ShowMarks();
    return;
  }
  MonitorInput.append(bytes, size_t(n));
  for (size_t end; MonitorOpen && (end = MonitorInput.find('\n')) != std::string::npos;) {
    const std::string line = MonitorInput.substr(0, end);
    MonitorInput.erase(0, end + 1);
    bool go = false;
    std::cout << FMonitor.Command(line, *Board, go);
    if (go) {
      MonitorOpen = false;
      LeaveBreakpoint = true;
      Sound.ExpectGap();
      ShowMarks();
    } else {
      std::cout << "(monitor) ";
    }
    std::cout << std::flush;
  }
  if (MonitorInput.size() > 65536) MonitorInput.clear();
}

bool Session::RunFrameWatching() {
  // As the board runs a frame, looking at each instruction before it runs.
  emulator::C64Board& board = *Board;
  if (!MidFrame) board.Vic.FrameReady = false;
  MidFrame = true;
  while (!board.Vic.FrameReady) {
    if (!LeaveBreakpoint && FMonitor.IsBreakpoint(board.Cpu.PC)) {
      char at[8];
      std::snprintf(at, sizeof at, "$%04X", board.Cpu.PC);
      OpenMonitor(std::string("break at ") + at);
      return false;
    }
    LeaveBreakpoint = false;
    Monitor::Step(board);
  }
  MidFrame = false;
  board.Sid.CatchUp(board.Cycle);
  if (board.SerialBus.Devices) board.SerialBus.Devices->CatchUp(board.Cycle);
  return true;
}

void Session::End() {
  if (Sound.Playing() && Sound.Underruns() > 0)
    std::cerr << "c64emu: the sound ran dry " << Sound.Underruns() << " times (the computer was busy)\n";
  Sound.Stop();
  Window.reset();
  FEndpoint.Close();
  if (std::string error; !FDrive.Flush(&error)) std::cerr << "c64emu: " << error << "\n";
  FPublisher.Unload();
}

}  // namespace c64emu
