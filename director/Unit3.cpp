#include "director/Unit3.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <stdexcept>

#include "director/EmulatorStart.h"
#include "director/EventScript.h"
#include "director/RecordingStore.h"
#include "director/ScreenBridge.h"
#include "director/ShowFiles.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "platform/TempPath.h"
#include "player/VexoXM.h"
#include "player/VexoXMPlayer.h"

TVexoXM* MusicPlayer = nullptr;
TDataModule3* DataModule3 = nullptr;

namespace {

constexpr platform::WPARAM InsertNextDisk = 40004;
constexpr int EmulatorStopMilliseconds = 1000;
constexpr const char* AlreadyRunningText = "Oh my god, please kill c64.dat from task manager first!";

// A killed emulator cannot remove its endpoint; nobody listens on it any more, so it goes.
void RemoveStaleEndpoint(const char* className) {
  if (platform::FindWindowA(className) != nullptr) return;
  const std::string dir = platform::WindowDirectory();
  if (!dir.empty()) unlink((dir + className).c_str());
}

}  // namespace

TDataModule3::TDataModule3(TShowOptions options) : FOptions(options) {
  FrameCopy = std::make_unique<uint8_t[]>(SharedFrameBytes);
  BuildScene();
}

TDataModule3::~TDataModule3() {
  TearDown();
}

std::string TDataModule3::TempPath() {
  return platform::TempPath();
}

void TDataModule3::ExtractResource(const std::string& FileName, const std::string& ResourceName) {
  director::ExtractResource(TempPath(), FileName, ResourceName, WrittenFiles);
}

void TDataModule3::DeleteWrittenFiles() {
  director::DeleteWrittenFiles(WrittenFiles);
}

bool TDataModule3::DataModuleCreate() {
  // A show that fails, starting or running, still ends what it started and removes what it
  // wrote (once, here) before it says why.
  bool ok = true;
  std::string failure;
  try {
    SetUp();
    SequenceActive = 1;
    if (IsRecording())
      RunRecordedFrames();
    else
      RunFrames();
  } catch (const std::exception& e) {
    ok = false;
    failure = e.what();
  }
  TearDown();
  if (!ok) platform::MessageBoxA(failure, "c64show");
  return ok;
}

void TDataModule3::RunFrames() {
  bool started = false;
  while (GLFullScreenViewer1->Active()) {
    Application->ProcessMessages();
    if (Application->QuitSignalled()) GLFullScreenViewer1->Deactivate();
    if (!GLFullScreenViewer1->Active()) break;
    if (!started) {
      StartShowWithFirstFrame();
      started = true;
      continue;
    }
    // After a quit request the frame timer delivers no more frames; the viewer stays up until
    // it is clicked or closed.
    if (!Application->Terminated() && GLCadencer1->ProgressAt(ShowClock())) {
      GLFullScreenViewer1->Render();  // waits for vsync when the display has it
      FStats.FrameShown(director::SteadySeconds(), FSong.Order());
      continue;
    }
    const double due = GLCadencer1->LastTime() + GLCadencer1->MinDeltaTime - ShowClock();
    Application->WaitForMessages(Application->Terminated() ? 10
                                                           : std::max(1, static_cast<int>(due * 1000.0)));
  }
}

double TDataModule3::ClockNow() const {
  return FClock ? FClock() : GLCadencer1->CurrentClock();
}

double TDataModule3::ShowClock() const {
  return ClockNow() - FClockOrigin;
}

// The show begins with its first frame, not when the scene was built: the frame timer's clock
// (and with it the script's replay) and the music start together once that frame is on the
// screen, so however long the start-up took, the opening shots and keys come at their times.
// The first frame itself runs at the frame timer's first step.
void TDataModule3::StartShowWithFirstFrame() {
  if (!Application->Terminated()) {
    FClockOrigin = ClockNow() - GLCadencer1->MinDeltaTime;
    GLCadencer1->ProgressAt(GLCadencer1->MinDeltaTime);
    GLFullScreenViewer1->Render();
    FStats.FrameShown(director::SteadySeconds());
  }
  if (FMusicLoaded) MusicPlayer->Play();
  // What the first frame took to draw (programs compiled, the first texture uploaded) and the
  // opening of the audio device do not count either.
  FClockOrigin = ClockNow() - GLCadencer1->MinDeltaTime;
}

void TDataModule3::SetUp() {
  WrittenFiles.clear();
  GLHUDText1->Text.clear();
  const std::string temp = TempPath();
  if (temp.empty()) throw std::runtime_error("The show cannot create its temporary directory.");
  for (const director::TShowFile& file : director::ShowFiles) {
    // A show built without a keystroke script writes none and so records the user's keys.
    if (file.Optional && !platform::FindResource(file.ResourceName)) continue;
    ExtractResource(file.FileName, file.ResourceName);
  }
  LoadEvents();
  NextEvent = 0;
  ScreenBitmap = std::make_unique<uint32_t[]>(director::ScreenBitmapWidth * director::ScreenBitmapHeight);
  GLMaterialLibrary1->TexturePaths = temp;

  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) != nullptr) FOriginalDirectory = cwd;
  if (chdir(temp.c_str()) != 0)
    throw std::runtime_error("Cannot change to " + temp + ": " + std::strerror(errno));
  FindOrStartEmulator();

  // While the emulator comes up: the models, the music and the viewer's window.
  LoadModels();
  // A recording renders the song itself, at the rate its sound track takes.
  FMusic = std::make_unique<TVexoXM>(IsRecording() ? 48000 : 44100, 2048, true);
  MusicPlayer = FMusic.get();
  MusicPlayer->InterpolationMode = InterpolationWindowedFIR;
  MusicPlayer->Clipping = 1;
  MusicPlayer->Module->MasterVolume = 128;
  FSong = director::TSongPosition(&MusicPlayer->Module->CurrentOrder, &MusicPlayer->Module->CurrentRow);
  FMusicLoaded = MusicPlayer->Module->LoadFromResource("monday") ? 1 : 0;  // played from the first frame
  // The show goes on without its music, as it always has; the reason at least is told.
  if (!FMusicLoaded)
    std::fprintf(stderr, "c64show: no music: %s\n", MusicPlayer->Module->LoadError().c_str());
  GLFullScreenViewer1->Cursor = crNone;
  GLFullScreenViewer1->FullScreen = !FOptions.Windowed && !IsRecording();
  if (IsRecording()) GLFullScreenViewer1->VSync = false;
  GLFullScreenViewer1->PictureWidth = FOptions.PictureWidth;
  GLFullScreenViewer1->PictureHeight = FOptions.PictureHeight;
  GLFullScreenViewer1->Activate();

  WaitForEmulator();
  Application->OnMessage = [this](TMsg& msg, bool& handled) { ApplicationMessage(msg, handled); };
  Application->EventSource = [this](const std::function<void(const void*)>& other) {
    GLFullScreenViewer1->ProcessEvents(other);
  };

  // Best effort: the emulator keeps its frame rate when the machine is busy. Without the right
  // to raise a priority this does nothing.
  if (EmulatorProcess.Pid() > 0) setpriority(PRIO_PROCESS, static_cast<id_t>(EmulatorProcess.Pid()), -5);

  platform::PostMessageA(EmulatorWindow, platform::WM_COMMAND, InsertNextDisk, 0);
}

void TDataModule3::FindOrStartEmulator() {
  EmulatorWindow = platform::FindWindowA(director::EmulatorWindowClass);
  if (EmulatorWindow != nullptr && IsRecording()) {
    // One that runs on its own clock cannot be recorded frame by frame.
    EmulatorWindow = nullptr;
    throw std::runtime_error("A C64 emulator is already running; a recording starts its own.");
  }
  if (EmulatorWindow != nullptr) {
    platform::MessageBoxA(AlreadyRunningText);
    Application->Terminate();
    return;
  }
  FEmulatorDeadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(director::EmulatorStartLimitMilliseconds);
  if (IsRecording() && !FLockstep.Open())
    throw std::runtime_error("Another recording is running (the window 'c64show-lockstep' exists).");
  const bool started =
      IsRecording() ? EmulatorProcess.Start(TempPath() + director::EmulatorFileName,
                                            director::TLockstepEmulator::Arguments())
                    : director::StartEmulator(EmulatorProcess, TempPath() + director::EmulatorFileName);
  if (!started) throw std::runtime_error("The C64 emulator did not start.");
  FStartedEmulator = true;
}

void TDataModule3::WaitForEmulator() {
  if (EmulatorWindow != nullptr) return;  // one that was running already
  EmulatorWindow = director::WaitForEmulatorWindow(EmulatorProcess, FEmulatorDeadline,
                                                   [] { return TApplication::QuitSignalled(); });
  if (EmulatorWindow == nullptr) {
    if (TApplication::QuitSignalled())
      throw std::runtime_error("The show was stopped while the C64 emulator started.");
    // The picture was up while the emulator started: a click on it (or its closing) that came
    // before the emulator's end was noticed is the person ending the show, not a failure to
    // tell in a box that waits for another click.
    GLFullScreenViewer1->ProcessEvents(nullptr);
    if (!GLFullScreenViewer1->Active()) {
      std::fprintf(stderr, "c64show: the C64 emulator ended while the show started; closed by the user\n");
      return;
    }
    throw std::runtime_error("The C64 emulator did not start.");
  }
}

void TDataModule3::TearDown() {
  if (FTornDown) return;
  FTornDown = 1;
  MusicPlayer = nullptr;
  FMusic.reset();
  FSong = {};
  // Only a show that set up (and so stands in its temporary directory) has a script to save.
  if (LiveKeys && !FOriginalDirectory.empty()) {
    try {
      if (FStartedRecording) {
        const std::string path = director::SaveRecording(Events, std::time(nullptr));
        std::printf("Recorded keystroke script saved as %s\n", path.c_str());
      } else {
        SaveEvents();
      }
    } catch (const std::exception& e) {
      std::fprintf(stderr, "c64show: %s\n", e.what());
    }
  }
  // The emulator is asked to end first, so that it removes its window endpoint and lets go of
  // the shared block itself; one that does not end in time is killed. Either way it is reaped
  // before the files go.
  // Asked of the start, not of the process: one already reaped has no id any more, and its
  // endpoint is just as stale.
  const bool startedEmulator = FStartedEmulator;
  if (EmulatorProcess.Running()) {
    kill(EmulatorProcess.Pid(), SIGTERM);
    EmulatorProcess.Wait(EmulatorStopMilliseconds);
  }
  EmulatorProcess.Terminate();
  if (startedEmulator) RemoveStaleEndpoint(director::EmulatorWindowClass);
  FLockstep.Close();
  if (GLFullScreenViewer1 != nullptr && GLFullScreenViewer1->Active()) GLFullScreenViewer1->Deactivate();
  DeleteWrittenFiles();
  WrittenFiles.clear();
  // Staying in the removed directory harms nothing here, but whoever runs on should know.
  if (!FOriginalDirectory.empty() && chdir(FOriginalDirectory.c_str()) != 0)
    std::fprintf(stderr, "c64show: cannot return to %s: %s\n", FOriginalDirectory.c_str(),
                 std::strerror(errno));
  platform::RemoveTempPath();
  if (Application != nullptr) {
    Application->OnMessage = nullptr;
    Application->EventSource = nullptr;
  }
}
