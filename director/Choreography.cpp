// Every frame: replay, LED, camera motion, song-position shots, and the emulator's picture.
#include <cmath>
#include <cstring>

#include "director/ScreenBridge.h"
#include "director/Unit3.h"
#include "loader/sharedthing.h"
#include "player/VexoXM.h"

namespace {

// Command number posted to the emulator's window with WM_COMMAND in the YouHaveControl shot.
constexpr platform::WPARAM ResetC64 = 40002;
// Largest camera distance from its target under mouse steering; at or past it the camera is drawn
// back in.
constexpr float PullBackDistance = 25.0f;
constexpr int ScreenWidth = 1024, ScreenHeight = 768;

// The address is the build's setting C64SHOW_HOMEPAGE.
const char* const HelpLine =
    "F12 = RESET C64  ESC = RUN/STOP  F11 = RESTORE   RIGHT MOUSE = ZOOM   LEFT MOUSE = EXIT   -   "
    "VISIT " C64SHOW_HOMEPAGE;

// The angles are computed from the time and not added up, so the pose does not depend on frame
// rate or on earlier frames. At t = 0 they are 360, 360 and 0, which is the upright pose.
void SetAngles(TGLBaseSceneObject* object, double t) {
  object->SetTurnAngle(static_cast<float>(360.0 * std::cos(0.5 * t)));
  object->SetPitchAngle(static_cast<float>(360.0 * std::cos(0.1 * t)));
  object->SetRollAngle(static_cast<float>(360.0 * std::sin(0.4 * t)));
}

}  // namespace

// CurrentTime is set first because ReplayEvents compares the script against it. The camera moves
// before the song triggers run, so a shot fired in this frame shows its starting position, and its
// motion begins with the next one. The emulator's picture is pulled before it is uploaded.
void TDataModule3::GLCadencer1Progress(TGLCadencer*, double deltaTime, double newTime) {
  CurrentTime = newTime;
  if (!LiveKeys) ReplayEvents();
  MirrorDriveLed(director::DriveLedLit(DriveLed));
  MoveByCameraMode(deltaTime, newTime);
  director::RunSongTriggers(FSong, SequenceActive != 0, TriggerLatch, CameraMode, TriggerEntry,
                            [this](int32_t order) { FireTrigger(order); });
  PullEmulatorScreen();
  // At most one texture is filled per frame: the plane has precedence over the cube, and with both
  // groups hidden the upload is skipped.
  if (Collection1->Visible)
    UploadScreen(GLPlane1);
  else if (collection4->Visible)
    UploadScreen(GLCube1);
}

// Constant steps are applied once per frame, and steps multiplied by deltaTime are rates per
// second. The circling and tumbling modes instead set an absolute position or pose from newTime.
void TDataModule3::MoveByCameraMode(double deltaTime, double newTime) {
  using director::TCameraMode;
  switch (CameraMode) {
    case TCameraMode::CreepIn:
      GLCamera1->MoveInView(0.001f, 0, 0);
      break;
    case TCameraMode::BackAway:
      GLCamera1->MoveInView(-0.002f, 0, -0.001f);
      break;
    case TCameraMode::Circle:
      // A circle of radius 10 around the origin at height 2, one round in 2 pi, about 6.28 s. At
      // newTime 0 the camera stands at x = 10, z = 0.
      GLCamera1->Position.x = static_cast<float>(10.0 * std::cos(newTime));
      GLCamera1->Position.z = static_cast<float>(10.0 * std::sin(newTime));
      GLCamera1->Position.y = 2;
      break;
    case TCameraMode::TumbleLogo:
      SetAngles(logo, newTime);
      break;
    case TCameraMode::TumbleCube:
      SetAngles(GLCube1, newTime);
      break;
    case TCameraMode::MouseSteering:
      SteerWithMouse(deltaTime);
      break;
    case TCameraMode::CreepInSpinVyrLogo:
      GLCamera1->MoveInView(0.001f, 0, 0);
      // At a 0.02 s frame this turns by 0.6, pitches by 0.7 and rolls by 0.8.
      collection2->Turn(static_cast<float>(30.0 * deltaTime));
      collection2->Pitch(static_cast<float>(35.0 * deltaTime));
      collection2->Roll(static_cast<float>(40.0 * deltaTime));
      break;
    case TCameraMode::CreepInTumbleCube:
      GLCamera1->MoveInView(0.001f, 0, 0);
      SetAngles(GLCube1, newTime);
      break;
    case TCameraMode::BackAwayTumbleCube:
      GLCamera1->MoveInView(-0.002f, 0, -0.001f);
      SetAngles(GLCube1, newTime);
      break;
    case TCameraMode::Still:
      break;
  }
}

// The pointer is read as an offset from the screen centre and then put back there, so each frame
// sees only the movement since the last one. Without a pointer, the stored idle position takes its
// place.
void TDataModule3::SteerWithMouse(double deltaTime) {
  // A recording has no pointer: it rests where the show puts it back.
  const bool pointer = GLFullScreenViewer1->Active() && !IsRecording();
  int x = FIdlePointerX, y = FIdlePointerY;
  if (pointer) GLFullScreenViewer1->GetPointer(x, y);
  // Screen y grows downwards, so h is positive above the centre. A pointer at (532, 374) gives e =
  // 20 and h = 10, which orbits by (1, 2) or zooms by 1.
  const float e = static_cast<float>(x - ScreenWidth / 2.0);
  const float h = static_cast<float>(ScreenHeight / 2.0 - y);
  // The idle position is centred too, so an offset stored there acts for a single frame and the
  // camera then rests.
  if (pointer)
    GLFullScreenViewer1->WarpPointer(ScreenWidth / 2, ScreenHeight / 2);
  else
    FIdlePointerX = ScreenWidth / 2, FIdlePointerY = ScreenHeight / 2;
  if (ZoomButtonDown) {
    if (GLCamera1->DistanceToTarget() < PullBackDistance) GLCamera1->MoveInView(h / 10, 0, 0);
    // Tests the distance again after the move above. At 24.5 with h = -10, the step of -1 leads to
    // 25.5 and this line takes it back.
    if (GLCamera1->DistanceToTarget() >= PullBackDistance) GLCamera1->MoveInView(-h / 10, 0, 0);
  } else {
    GLCamera1->OrbitTarget(h / 10, e / 10);
  }
  // Applies with the zoom button up or down: a camera too far out comes in at 200 units a second,
  // or 4 units in a 0.02 s frame.
  if (GLCamera1->DistanceToTarget() >= PullBackDistance)
    GLCamera1->MoveInView(static_cast<float>(200.0 * deltaTime), 0, 0);
}

void TDataModule3::SetCamera(float X, float Y, float Z) {
  GLCamera1->Position.x = X;
  GLCamera1->Position.y = Y;
  GLCamera1->Position.z = Z;
}

// Sets up the shot for a song order. A case changes only what it names; visibility, lights,
// background, text and camera position otherwise carry over from earlier shots. Before reordering
// or editing a case, check what the following ones inherit from it.
void TDataModule3::FireTrigger(int32_t Order) {
  namespace order = director::order;
  using director::TCameraMode;
  switch (Order) {
    case order::DriveLed:
      SetCamera(0, 2, 3);
      CameraMode = TCameraMode::BackAway;
      GLCamera1->TargetObject = led1;
      break;
    case order::Machines:
      SetCamera(1, 2, 3);
      CameraMode = TCameraMode::BackAway;
      GLCamera1->TargetObject = GLDummyCube1;
      break;
    case order::Logo:
      SetCamera(0, 1.5f, 2);
      GLCamera1->TargetObject = logo;
      CameraMode = TCameraMode::TumbleLogo;
      collection3->Visible = true;
      Collection1->Visible = false;
      collection2->Visible = false;
      // The background stays white until the DiskListing shot sets it back to black.
      GLFullScreenViewer1->BackgroundColor = TColor(1, 1, 1, 1);
      break;
    case order::DiskListing:
      SetCamera(0, 1.5f, 3);
      GLCamera1->TargetObject = GLDummyCube1;
      CameraMode = TCameraMode::CreepIn;
      collection3->Visible = false;
      Collection1->Visible = true;
      collection2->Visible = false;
      GLFullScreenViewer1->BackgroundColor = TColor(0, 0, 0, 1);
      break;
    case order::ComputerLed:
      SetCamera(0, 2, 3);
      CameraMode = TCameraMode::BackAway;
      GLCamera1->TargetObject = led2;
      break;
    case order::VyrLogo:
      // Stays lit after this shot; DemoOnMonitor is the case that switches it off.
      GLLightSource3->Shining = true;
      SetCamera(0, 0, 4);
      GLCamera1->TargetObject = VyrLogo;
      CameraMode = TCameraMode::CreepInSpinVyrLogo;
      Collection1->Visible = false;
      collection2->Visible = true;
      break;
    case order::DemoOnMonitor:
      SetCamera(0, 1.5f, 3);
      GLCamera1->TargetObject = GLSpaceText1;
      CameraMode = TCameraMode::CreepIn;
      GLLightSource3->Shining = false;
      Collection1->Visible = true;
      collection2->Visible = false;
      break;
    // Needs no SetCamera, because the Circle mode writes all three coordinates every frame.
    case order::Circling:
      GLCamera1->TargetObject = GLDummyCube1;
      CameraMode = TCameraMode::Circle;
      collection2->Visible = false;
      Collection1->Visible = true;
      break;
    case order::DemoCube:
      SetCamera(0, 3.8f, 4);
      GLCamera1->TargetObject = GLCube1;
      CameraMode = TCameraMode::TumbleCube;
      // With Collection1 hidden and collection4 shown, GLCadencer1Progress uploads the emulator's
      // picture to the cube instead of the plane.
      Collection1->Visible = false;
      collection2->Visible = false;
      collection3->Visible = false;
      collection4->Visible = true;
      break;
    case order::RealEmulator:
      GLSpaceText1->Text = "A Real Emulator?";
      SetCamera(0, 2, 3);
      GLCamera1->TargetObject = GLSpaceText1;
      CameraMode = TCameraMode::CreepInTumbleCube;
      Collection1->Visible = false;
      collection5->Visible = true;
      collection3->Visible = false;
      collection4->Visible = true;
      GLCube1->Position.z = -3;
      break;
    // Sets no camera position, so the camera backs away from wherever the previous shot left it.
    case order::YouHaveControl:
      GLSpaceText1->Text = "You have control ...";
      GLCamera1->TargetObject = GLSpaceText1;
      CameraMode = TCameraMode::BackAwayTumbleCube;
      Collection1->Visible = false;
      collection5->Visible = true;
      collection3->Visible = false;
      collection4->Visible = true;
      // Posted, not sent: the show does not wait for the emulator to handle the reset.
      platform::PostMessageA(EmulatorWindow, platform::WM_COMMAND, ResetC64, 0);
      break;
    case order::HandOver:
      SetCamera(0, 1.5f, 10);
      GLCamera1->TargetObject = GLDummyCube1;
      CameraMode = TCameraMode::MouseSteering;
      Collection1->Visible = true;
      collection5->Visible = false;
      collection3->Visible = false;
      collection4->Visible = false;
      // LiveKeys stops ReplayEvents from being called, and the cleared SequenceActive tells
      // RunSongTriggers that the scripted sequence is over. From here the viewer steers.
      Recording = 0;
      LiveKeys = 1;
      SequenceActive = 0;
      GLHUDText1->Text = HelpLine;
      break;
    default:
      break;
  }
}

void TDataModule3::GLFullScreenViewer1Click(TGLFullScreenViewer*) {
  GLFullScreenViewer1->Deactivate();
}

// Only records the button's state; SteerWithMouse reads it once per frame.
void TDataModule3::GLFullScreenViewer1MouseDown(TGLFullScreenViewer*, TMouseButton Button, int, int) {
  if (Button == mbRight) ZoomButtonDown = 1;
}

void TDataModule3::GLFullScreenViewer1MouseUp(TGLFullScreenViewer*, TMouseButton Button, int, int) {
  if (Button == mbRight) ZoomButtonDown = 0;
}

void TDataModule3::MirrorDriveLed(bool Lit) {
  led1->Shining = Lit;
  ledglobe1->Visible = Lit;
  GLSprite2->Visible = Lit;
}

// Works on a private copy of the shared frame. The mean colour returned by the conversion goes to
// the light, so the scene is lit in the tint of the emulator's picture.
void TDataModule3::PullEmulatorScreen() {
  director::ReadSharedBlock(GetSharedMem, FrameCopy.get(), Palette, DriveLed);
  if (!ScreenBitmap) return;
  const director::TMeanColour mean = director::ConvertFrame(FrameCopy.get(), Palette, ScreenBitmap.get());
  GLLightSource1->Diffuse = TColor(mean.Red, mean.Green, mean.Blue, mean.Alpha);
}

void TDataModule3::UploadScreen(TGLBaseSceneObject* Target) {
  if (!ScreenBitmap) return;
  TGLTextureImage& image = Target->Material.TextureExItem(0).Texture.Image;
  uint8_t* bits = image.SetSize(director::ScreenBitmapWidth, director::ScreenBitmapHeight);
  // Copies four bytes per pixel with no row padding, so the bitmap and the texture must keep the
  // same dimensions. NotifyChange follows once the new pixels are in place.
  std::memcpy(bits, ScreenBitmap.get(),
              size_t{director::ScreenBitmapWidth} * director::ScreenBitmapHeight * 4);
  image.NotifyChange();
}
