#pragma once
// The show director: one object that owns the whole scene and runs the show from its creation
// handler, from writing the emulator's files to the last frame and the cleanup.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "director/LockstepEmulator.h"
#include "director/Shots.h"
#include "director/ShowStats.h"
#include "director/SongTriggers.h"
#include "director/Tdemoevent.h"
#include "application/Application.h"
#include "platform/Process.h"
#include "platform/WindowMessages.h"
#include "scene/GLCadencer.h"
#include "scene/GLFullScreenViewer.h"
#include "scene/GLScene.h"

class TVexoXM;

// The one music player of the show, owned by the director: made by SetUp, gone when the show
// ends (null before and after).
extern TVexoXM* MusicPlayer;

// How this run shows itself: full screen (default) or a 1024 x 768 window, the picture's size
// in pixels (0 x 0: the viewer chooses), and whether the figures are printed at the end.
struct TShowOptions {
  bool Windowed = false;
  int PictureWidth = 0, PictureHeight = 0;
  bool Stats = false;
  // Not empty: the show is recorded into this WebM file offscreen instead of shown
  // (RecordedRun.cpp), RecordFps frames a second, for RecordSeconds (0: until a few seconds
  // after the hand-over).
  std::string RecordPath;
  int RecordFps = 60;
  double RecordSeconds = 0;
};

class TDataModule3 {
 public:
  // The scene's components, found by name in the stored scene when it is built.
  TGLScene* GLScene1 = nullptr;
  TGLLightSource* GLLightSource1 = nullptr;
  TGLFreeForm* monitor = nullptr;
  TGLPlane* GLPlane1 = nullptr;
  TGLDummyCube* GLDummyCube1 = nullptr;
  TGLFreeForm* drive = nullptr;
  TGLFreeForm* c64 = nullptr;
  TGLMirror* GLMirror1 = nullptr;
  TGLDummyCube* dummyled1 = nullptr;
  TGLLightSource* led1 = nullptr;
  TGLSphere* ledglobe1 = nullptr;
  TGLDummyCube* dummyled2 = nullptr;
  TGLLightSource* led2 = nullptr;
  TGLSphere* ledglobe2 = nullptr;
  TGLSpaceText* GLSpaceText1 = nullptr;
  TGLCamera* GLCamera1 = nullptr;
  TGLMaterialLibrary* GLMaterialLibrary1 = nullptr;
  TGLCadencer* GLCadencer1 = nullptr;
  TGLFullScreenViewer* GLFullScreenViewer1 = nullptr;
  TGLLightSource* GLLightSource2 = nullptr;
  TGLHUDText* GLHUDText1 = nullptr;
  TGLWindowsBitmapFont* GLWindowsBitmapFont1 = nullptr;
  TGLDummyCube* GLDummyCube2 = nullptr;
  TGLDummyCube* Collection1 = nullptr;
  TGLDummyCube* collection2 = nullptr;
  TGLDummyCube* collection3 = nullptr;
  TGLFreeForm* logo = nullptr;
  TGLCelShader* GLCelShader1 = nullptr;
  TGLDummyCube* collection4 = nullptr;
  TGLCube* GLCube1 = nullptr;
  TGLFreeForm* VyrLogo = nullptr;
  TGLDummyCube* collection5 = nullptr;
  TGLLightSource* GLLightSource3 = nullptr;
  TGLSprite* GLSprite1 = nullptr;
  TGLSprite* GLSprite2 = nullptr;
  TGLHUDSprite* GLHUDSprite1 = nullptr;

  // Builds the scene from its stored description; throws scene::Error when that is unreadable.
  explicit TDataModule3(TShowOptions options = {});
  TDataModule3(const TDataModule3&) = delete;
  TDataModule3& operator=(const TDataModule3&) = delete;
  // Whatever the show left running or written is ended and removed here at the latest.
  ~TDataModule3();

  // Runs the whole show; returns when it is over. False when it could not start.
  bool DataModuleCreate();
  void SetUp();
  void ExtractResource(const std::string& FileName, const std::string& ResourceName);
  std::string TempPath();
  void DeleteWrittenFiles();

  // Keystroke script.
  void LoadEvents();
  void ReplayEvents();
  void SaveEvents();
  void ApplicationMessage(TMsg& Msg, bool& Handled);

  // Every frame, and the viewer's mouse.
  void GLCadencer1Progress(TGLCadencer* Sender, double deltaTime, double newTime);
  void GLFullScreenViewer1Click(TGLFullScreenViewer* Sender);
  void GLFullScreenViewer1MouseDown(TGLFullScreenViewer* Sender, TMouseButton Button, int X, int Y);
  void GLFullScreenViewer1MouseUp(TGLFullScreenViewer* Sender, TMouseButton Button, int X, int Y);

  // The emulator's picture and LED.
  void MirrorDriveLed(bool Lit);
  void PullEmulatorScreen();
  void UploadScreen(TGLBaseSceneObject* Target);

  const director::TShowStats& Stats() const { return FStats; }

 private:
  friend class TDataModule3Test;

  void BuildScene();
  void LoadModels();
  void FindOrStartEmulator();
  void WaitForEmulator();
  void StartShowWithFirstFrame();
  double ClockNow() const;
  double ShowClock() const;
  void MoveByCameraMode(double deltaTime, double newTime);
  void SteerWithMouse(double deltaTime);
  void FireTrigger(int32_t Order);
  void SetCamera(float X, float Y, float Z);
  void TearDown();
  void RunFrames();
  bool IsRecording() const { return !FOptions.RecordPath.empty(); }
  // The recording's frame loop: frame n at n/fps s on every clock, the emulator stepped and
  // the song rendered to that time.
  void RunRecordedFrames();
  double RecordingSeconds();

  uint8_t SequenceActive = 0;
  uint8_t ZoomButtonDown = 0;
  std::unique_ptr<uint8_t[]> FrameCopy;  // 384 x 272 palette indices
  uint32_t Palette[256] = {};
  uint32_t DriveLed = 0;
  std::vector<Tdemoevent> Events;
  double CurrentTime = 0;
  int32_t NextEvent = 0;
  std::unique_ptr<uint32_t[]> ScreenBitmap;  // 512 x 256 RGBA, row 0 at the bottom
  uint8_t LiveKeys = 0;
  uint8_t Recording = 0;
  director::TCameraMode CameraMode = director::TCameraMode::Still;
  uint8_t TriggerLatch = 0;
  director::TOrderEntry TriggerEntry;  // a cut whose first row went by unseen still comes
  std::vector<std::string> WrittenFiles;
  platform::HWND EmulatorWindow = nullptr;
  platform::Process EmulatorProcess;      // the emulator this show started, if any
  bool FStartedEmulator = false;         // one was started (it may have ended since)
  director::TLockstepEmulator FLockstep;  // a recording's emulator runs frame by frame

  TShowOptions FOptions;
  std::unique_ptr<TGLScene> FScene;
  std::unique_ptr<TGLCadencer> FCadencer;
  std::unique_ptr<TGLFullScreenViewer> FViewer;
  std::unique_ptr<TVexoXM> FMusic;  // what MusicPlayer points to
  director::TSongPosition FSong;
  uint8_t FStartedRecording = 0;  // the script was missing: keep what gets recorded
  uint8_t FTornDown = 0;
  uint8_t FMusicLoaded = 0;
  // The frame timer's reading at which the show began (its first frame): the choreography,
  // the script's replay and the music all count from there.
  double FClockOrigin = 0;
  // The frame timer's clock, seconds since construction; tests put their own in its place.
  std::function<double()> FClock;
  std::chrono::steady_clock::time_point FEmulatorDeadline;
  std::string FOriginalDirectory;
  director::TShowStats FStats;
  // The pointer that mode 7 reads while no viewer is up (tests steer with it).
  int FIdlePointerX = 512, FIdlePointerY = 384;
};

// The instance the program creates.
extern TDataModule3* DataModule3;
