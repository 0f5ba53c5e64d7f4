// The director's frame handler on the real scene objects, with the song position moved by
// hand and the emulator's window a real endpoint that records what it is sent.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "director/Unit3.h"
#include "loader/sharedthing.h"
#include "application/Application.h"
#include "player/VexoXM.h"
#include "player/VexoXMPlayer.h"

// Drives one scene without a real timer or sound output: the test writes a song position, Frame
// runs the cadencer's handler once, and the test then checks the scene objects or the messages
// that reached the endpoint. The accessors returning references let a test set state that an
// earlier frame or the hand-over would otherwise have left behind.
class TDataModule3Test : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/c64show-director-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Dir = pattern;
    // Must be set before the endpoint is created and looked up again by FindWindowA below, so that
    // both happen with the same private directory.
    setenv("C64SHOW_RUNTIME_DIR", Dir.c_str(), 1);
    ASSERT_TRUE(FEmulator.Create("Frodo"));
    Show = std::make_unique<TDataModule3>();
    Music = std::make_unique<TVexoXM>(44100, 2048, true);
    MusicPlayer = Music.get();
    // The song position holds pointers into the player's module, not copies. Frame can therefore
    // move the song by writing two integers, and the player has to outlive the scene.
    Show->FSong =
        director::TSongPosition(&MusicPlayer->Module->CurrentOrder, &MusicPlayer->Module->CurrentRow);
    Show->EmulatorWindow = platform::FindWindowA("Frodo");
    Show->ScreenBitmap = std::make_unique<uint32_t[]>(512 * 256);
    Show->SequenceActive = 1;
  }
  void TearDown() override {
    // The scene goes first because its song position points into the module owned by Music. Left
    // to the destructor, members would go in reverse order of declaration and Music would be freed
    // before Show. The global MusicPlayer is cleared before its object goes, so it never dangles.
    Show.reset();
    MusicPlayer = nullptr;
    Music.reset();
    FEmulator.Close();
    unsetenv("C64SHOW_RUNTIME_DIR");
    std::filesystem::remove_all(Dir);
  }

  // One frame at the given song position, 10 ms after the last.
  void Frame(int32_t order, int32_t row, double dt = 0.01) {
    // The position is written before the progress call because the handler reads it through the
    // pointers given in SetUp.
    MusicPlayer->Module->CurrentOrder = order;
    MusicPlayer->Module->CurrentRow = row;
    // Time adds up over the calls: the first two default frames run at 0.01 and 0.02 s, which the
    // replay test relies on.
    FTime += dt;
    Show->GLCadencer1Progress(nullptr, dt, FTime);
  }
  // Empties the endpoint's queue, so a second call returns just what has arrived since the first.
  std::vector<platform::WindowMessage> Received() {
    std::vector<platform::WindowMessage> all;
    while (auto m = FEmulator.Poll()) all.push_back(*m);
    return all;
  }
  // Counts the reset commands among the messages received since the last drain. It drains through
  // Received, so other messages waiting in the queue are lost to later checks.
  int Resets() {
    int count = 0;
    for (const auto& m : Received()) count += m.Message == platform::WM_COMMAND && m.WParam == 40002;
    return count;
  }
  TVector3 Camera() const { return Show->GLCamera1->Position; }
  director::TCameraMode& CameraMode() { return Show->CameraMode; }
  uint8_t& ZoomButtonDown() { return Show->ZoomButtonDown; }
  uint8_t& LiveKeys() { return Show->LiveKeys; }
  uint8_t& SequenceActive() { return Show->SequenceActive; }
  uint32_t& DriveLed() { return Show->DriveLed; }
  std::vector<Tdemoevent>& Events() { return Show->Events; }
  void Pointer(int x, int y) { Show->FIdlePointerX = x, Show->FIdlePointerY = y; }
  void StartShow() { Show->StartShowWithFirstFrame(); }
  double FrameTime() const { return Show->CurrentTime; }
  double ShowClock() const { return Show->ShowClock(); }
  // Replaces the scene's time source, so that a test can move time by changing a variable instead
  // of sleeping.
  void Clock(std::function<double()> clock) { Show->FClock = std::move(clock); }

  std::string Dir;
  platform::WindowEndpoint FEmulator;
  std::unique_ptr<TDataModule3> Show;
  std::unique_ptr<TVexoXM> Music;
  double FTime = 0;
};

namespace {

// EXPECT_FLOAT_EQ allows a few units in the last place, so positions reached by adding float steps
// can be compared with plain decimals.
void ExpectAt(const TVector3& v, float x, float y, float z) {
  EXPECT_FLOAT_EQ(v.x, x);
  EXPECT_FLOAT_EQ(v.y, y);
  EXPECT_FLOAT_EQ(v.z, z);
}

}  // namespace

// No frame has run here: these are the values the scene has straight after construction.
TEST_F(TDataModule3Test, TheStoredSceneStartsWithTheComputerSceneOnly) {
  EXPECT_TRUE(Show->Collection1->Visible);
  for (auto* group : {Show->collection2, Show->collection3, Show->collection4, Show->collection5})
    EXPECT_FALSE(group->Visible) << group->Name;
  ExpectAt(Camera(), 0, 2, 4);
  EXPECT_EQ(Show->GLCamera1->TargetObject, nullptr);
  EXPECT_NEAR(Show->GLCadencer1->MinDeltaTime, 0.01, 1e-7);
}

TEST_F(TDataModule3Test, TheFirstFrameSetsModeTwoAndTheCameraCreepsFromTheNext) {
  Frame(0, 0);
  EXPECT_EQ(CameraMode(), director::TCameraMode::CreepIn);
  ExpectAt(Camera(), 0, 2, 4);
  Frame(0, 0);
  ExpectAt(Camera(), 0, 2, 3.999f);  // forward along -Z, 0.001 a frame
}

// The row's action is latched. The frame that carries it out sets the latch and the next frame
// clears it, even while the row stays the same, so with five frames on row 1 the camera is placed
// in frames 1, 3 and 5 and moves freely in 2 and 4.
TEST_F(TDataModule3Test, AFiveFrameFirstRowPutsTheCameraBackInFramesOneThreeAndFive) {
  Frame(0, 63);
  for (int frame = 1; frame <= 5; ++frame) {
    Frame(1, 1);
    if (frame % 2 == 1) {
      ExpectAt(Camera(), 0, 2, 3);
      EXPECT_EQ(Show->GLCamera1->TargetObject, Show->led1);
      EXPECT_EQ(CameraMode(), director::TCameraMode::BackAway);
    } else {
      EXPECT_NE(Camera(), TVector3(0, 2, 3)) << "frame " << frame;  // mode 3 drifted back
    }
  }
}

TEST_F(TDataModule3Test, OrderFifteenResetsTheC64InEverySecondFrameOfItsFirstRow) {
  // The same alternation gives resets in the first, third and fifth of the six frames, hence 3.
  for (int frame = 0; frame < 6; ++frame) Frame(15, 1);
  EXPECT_EQ(Resets(), 3);
  EXPECT_EQ(Show->GLSpaceText1->Text, "You have control ...");
}

TEST_F(TDataModule3Test, TheHandOverGivesKeysAndMouseAndComesBackAfterTheWrap) {
  Frame(16, 1);
  EXPECT_EQ(CameraMode(), director::TCameraMode::MouseSteering);
  EXPECT_TRUE(LiveKeys());
  EXPECT_FALSE(SequenceActive());
  EXPECT_EQ(Show->GLCamera1->TargetObject, Show->GLDummyCube1);
  EXPECT_NE(Show->GLHUDText1->Text.find("LEFT MOUSE = EXIT"), std::string::npos);
  EXPECT_TRUE(Show->GLHUDText1->Text.ends_with(" VISIT " C64SHOW_HOMEPAGE)) << Show->GLHUDText1->Text;
  Frame(16, 2);
  // Two frames per order: row 1 triggers what the order starts, row 2 releases the latch so that
  // the next order's row 1 can act. Through orders 0 to 13 the mouse must keep the camera; order
  // 14 takes it back.
  for (int32_t order = 0; order <= 13; ++order) Frame(order, 1), Frame(order, 2);
  EXPECT_EQ(CameraMode(), director::TCameraMode::MouseSteering);
  EXPECT_TRUE(Show->Collection1->Visible);
  Frame(14, 1);
  EXPECT_EQ(Show->GLSpaceText1->Text, "A Real Emulator?");
  EXPECT_EQ(CameraMode(), director::TCameraMode::CreepInTumbleCube);
  EXPECT_FLOAT_EQ(Show->GLCube1->Position.z, -3);
  Frame(14, 2);
  Frame(15, 1);
  // This is the first drain in the test, so the count covers the frames since the start: one reset
  // from order 15 and none from the hand-over or orders 0 to 14.
  EXPECT_EQ(Resets(), 1);
  Frame(15, 2);
  Frame(16, 1);
  EXPECT_EQ(CameraMode(), director::TCameraMode::MouseSteering);
}

TEST_F(TDataModule3Test, ShotsSwitchGroupsLightAndBackground) {
  // Each shot on its first row, then a later row, which clears the shared latch.
  auto shot = [&](int32_t order) {
    Frame(order, 1);
    Frame(order, 2);
  };
  // Orders 5, 7 and 9 are skipped, so a later check can't depend on something those shots would
  // have set.
  shot(3);
  EXPECT_TRUE(Show->collection3->Visible);
  EXPECT_FALSE(Show->Collection1->Visible);
  EXPECT_EQ(Show->GLFullScreenViewer1->BackgroundColor, TColor(1, 1, 1, 1));
  shot(4);
  EXPECT_EQ(Show->GLFullScreenViewer1->BackgroundColor, TColor(0, 0, 0, 1));
  shot(6);
  EXPECT_TRUE(Show->GLLightSource3->Shining);
  EXPECT_TRUE(Show->collection2->Visible);
  shot(8);
  EXPECT_FALSE(Show->GLLightSource3->Shining);
  shot(10);
  EXPECT_TRUE(Show->collection4->Visible);
  EXPECT_FALSE(Show->Collection1->Visible);
}

TEST_F(TDataModule3Test, ModeSevenZoomsOrbitsAndPullsBack) {
  // Enters mouse steering. The cases below use row 5, away from the first row, so the hand-over
  // isn't triggered again.
  Frame(16, 1);
  TGLCamera* camera = Show->GLCamera1;
  struct Case {
    const char* what;
    float distance;  // from the target before the frame, along +Z
    bool zoom;
    int pointerY;
    float expected;
  };
  // The neutral pointer height is 384, so 284 is 100 up and 484 is 100 down, and 100 pixels move
  // the camera by 10. A frame of 0.01 s pulls it in by 200 * 0.01 = 2. Hence 12 - 10 = 2; 20 + 10
  // = 30 reaches the limit of 25 and is undone; 26 + 10 - 2 = 34, since from 25 on the zoom moves
  // backward whatever the pointer says; and 30 - 2 = 28.
  const Case cases[] = {
      {"pointer up 100 with zoom: 10 forward", 12, true, 284, 2},
      {"a forward step that reaches 25 is undone", 20, true, 484, 20},
      {"at 25 or more: backward, then pulled in", 26, true, 284, 26 + 10 - 2},
      {"at 30 without zoom: pulled in at 200 a second", 30, false, 384, 28},
  };
  for (const Case& c : cases) {
    // The camera is placed afresh for each case, so a case doesn't start from the result of the
    // one before.
    camera->Position = Show->GLDummyCube1->AbsolutePosition() + TVector3(0, 0, c.distance);
    ZoomButtonDown() = c.zoom;
    Pointer(512, c.pointerY);
    Frame(16, 5);
    EXPECT_NEAR(camera->DistanceToTarget(), c.expected, 1e-3) << c.what;
  }
}

TEST_F(TDataModule3Test, TheLedFollowsTheWordOfThePreviousFrame) {
  Frame(0, 0);
  EXPECT_FALSE(Show->led1->Shining);
  struct Case {
    uint32_t word;
    bool lit;
  };
  // 257 is 0x101, so higher bits don't keep the lamp dark, and 2 shows that a non-zero word isn't
  // enough to light it.
  for (const Case& c : {Case{1, true}, Case{257, true}, Case{2, false}, Case{0, false}}) {
    DriveLed() = c.word;  // as the previous frame's pull left it
    Frame(0, 0);
    EXPECT_EQ(Show->led1->Shining, c.lit) << c.word;
    EXPECT_EQ(Show->ledglobe1->Visible, c.lit) << c.word;
    EXPECT_EQ(Show->GLSprite2->Visible, c.lit) << c.word;
  }
}

TEST_F(TDataModule3Test, ThePictureGoesToTheVisibleScreen) {
  // The image's version number serves as the sign that a picture was delivered: it rises when the
  // texture gets new data and stays put when the screen is skipped.
  auto planeVersion = [&] { return Show->GLPlane1->Material.TextureExItem(0).Texture.Image.Version; };
  auto cubeVersion = [&] { return Show->GLCube1->Material.TextureExItem(0).Texture.Image.Version; };
  Frame(0, 0);
  const auto plane = planeVersion();
  EXPECT_GT(plane, 0u);
  EXPECT_EQ(Show->GLPlane1->Material.TextureExItem(0).Texture.Image.Width, 512);
  Frame(10, 1);  // the cube shot
  Frame(10, 2);
  EXPECT_EQ(planeVersion(), plane);
  const auto cube = cubeVersion();
  EXPECT_GT(cube, 0u);
  // Hidden by hand, with no shot change, to show that visibility itself decides whether the cube
  // gets the picture.
  Show->collection4->Visible = false;
  Frame(11, 2);
  EXPECT_EQ(cubeVersion(), cube);
}

TEST_F(TDataModule3Test, ReplayPostsDueKeysAndTheHookForwardsLiveOnes) {
  Tdemoevent e;
  e.Msg = 256;
  e.WParam = 0x4C;
  e.LParam = 0x00260001;
  e.Replay = 1;
  // Lies between the first two frame times, 0.01 and 0.02, so the key must wait for exactly one
  // frame.
  e.Time = 0.015;
  Events() = {e};
  Frame(0, 0);  // 0.01: not yet due
  EXPECT_TRUE(Received().empty());
  Frame(0, 0);  // 0.02
  auto got = Received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].WParam, 0x4Cu);
  EXPECT_EQ(got[0].LParam, 0x00260001);

  // Set directly, in place of playing the song up to the hand-over.
  LiveKeys() = 1;
  // A key-up has the top bit of lParam set, so the value exceeds the positive int32 range. It
  // needs the cast here and is compared as unsigned below.
  TMsg up{platform::WM_KEYUP, 0x0D, static_cast<int32_t>(0xC01C0001)};
  bool handled = false;
  Show->ApplicationMessage(up, handled);
  EXPECT_TRUE(handled);
  got = Received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].Message, platform::WM_KEYUP);
  EXPECT_EQ(static_cast<uint32_t>(got[0].LParam), 0xC01C0001u);
}

TEST_F(TDataModule3Test, TheShowsClockStartsWithTheFirstFrameNotWithConstruction) {
  TApplication application;
  // Clears the global Application again even when a failed ASSERT leaves the test early. It is
  // declared after the application, so it is destroyed before it.
  struct Installed {
    explicit Installed(TApplication* app) { Application = app; }
    ~Installed() { Application = nullptr; }
  } installed(&application);
  Tdemoevent e;
  e.Msg = 256;
  e.WParam = 0x4C;
  e.LParam = 0x00260001;
  e.Replay = 1;
  e.Time = 0.2;
  Events() = {e};
  double now = 5.0;  // the scene was built five seconds ago: a slow start-up
  // The clock captures the variable by reference, so changing it later moves the show's time.
  Clock([&] { return now; });
  StartShow();
  // Were time counted from construction, the first frame would run near 5 s and the key due at 0.2
  // s would go out at once.
  EXPECT_NEAR(FrameTime(), 0.01, 1e-9) << "the first frame runs at the timer's first step";
  EXPECT_TRUE(Received().empty()) << "a key due at 0.2 s was posted in the first frame";
  // A quarter of a second after the start is past 0.2 s, so the next frame must post the key.
  now += 0.25;
  ASSERT_TRUE(Show->GLCadencer1->ProgressAt(ShowClock()));
  EXPECT_EQ(Received().size(), 1u);
}
