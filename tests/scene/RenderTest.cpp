// The renderer on Mesa's software OpenGL under Xvfb: screenshots of small scenes checked against
// what each scene must show.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "scene/GLFullScreenViewer.h"
#include "scene/GLScene.h"

namespace {

struct Rgba {
  int r, g, b, a;
};

class Render : public ::testing::Test {
 protected:
  void SetUp() override {
    viewer.FullScreen = false;
    viewer.VSync = false;
    viewer.Scene = &scene;
    camera = scene.AddNewObject<TGLCamera>("camera");
    camera->Position = {0, 0, 4};
    camera->FocalLength = 150;
    camera->NearPlaneBias = 0.01f;
    viewer.Camera = camera;
  }

  void Draw() {
    if (!viewer.Active()) viewer.Activate();
    viewer.Render();
    viewer.ReadPixels(pixels);
  }
  Rgba At(int x, int y) const {  // picture coordinates, row 0 at the top
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * viewer.Width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  TGLLightSource* Light(TVector3 position) {
    auto* light = scene.AddNewObject<TGLLightSource>("light");
    light->Position = position;
    return light;
  }
  // A mirror floor at y = -1, size x size, see-through with the given diffuse colour.
  TGLMirror* Floor(float size, TColor diffuse) {
    auto* mirror = scene.AddNewObject<TGLMirror>("mirror");
    mirror->Position = {0, -1, 0};
    mirror->Direction = {0, 1, 0};
    mirror->Up = {0, 0, 1};
    mirror->Width = mirror->Height = size;
    mirror->Material.FrontProperties.Diffuse = diffuse;
    mirror->Material.BlendingMode = bmTransparency;
    return mirror;
  }

  TGLScene scene;
  TGLFullScreenViewer viewer;
  TGLCamera* camera = nullptr;
  std::vector<uint8_t> pixels;
};

TEST_F(Render, LitRedCubeIsRedInItsCentre) {
  Light({0, 0, 5});
  auto* cube = scene.AddNewObject<TGLCube>("cube");
  cube->Material.FrontProperties.Diffuse = {1, 0, 0, 1};
  cube->Material.FrontProperties.Ambient = {0, 0, 0, 1};
  Draw();
  Rgba centre = At(512, 384);
  EXPECT_GT(centre.r, 200);
  EXPECT_LT(centre.g, 20);
  EXPECT_LT(centre.b, 20);
  Rgba corner = At(5, 5);
  EXPECT_LT(corner.r + corner.g + corner.b, 10);  // black background
}

TEST_F(Render, LightAttenuationAndSceneAmbient) {
  auto* light = Light({0, 0, 5});
  light->ConstAttenuation = 2;  // half as bright
  viewer.AmbientColor = {0, 0, 1, 1};
  auto* cube = scene.AddNewObject<TGLCube>("cube");
  cube->Material.FrontProperties.Diffuse = {1, 0, 0, 1};
  cube->Material.FrontProperties.Ambient = {0, 0, 0.5f, 1};
  Draw();
  Rgba centre = At(512, 384);
  EXPECT_NEAR(centre.r, 128, 12);
  EXPECT_NEAR(centre.b, 128, 12);
  light->Shining = false;
  Draw();
  EXPECT_LT(At(512, 384).r, 5);
}

// A white square turned on black, unlit: drawn, its edges are hard steps from 0 to 255; the
// smoothing pass (on by default) gives them ramps, and leaves the flat inside and outside alone.
TEST_F(Render, EdgesAreSmoothedUnlessAntiAliasingIsOff) {
  auto* cube = scene.AddNewObject<TGLCube>("cube");
  cube->Material.FrontProperties.Diffuse = {0, 0, 0, 1};
  cube->Material.FrontProperties.Emission = {1, 1, 1, 1};
  cube->SetRollAngle(20);
  auto rampPixels = [&] {
    int ramps = 0;
    for (int y = 300; y < 460; ++y)
      for (int x = 300; x < 724; ++x) ramps += At(x, y).r > 30 && At(x, y).r < 225;
    return ramps;
  };
  Draw();
  EXPECT_GT(rampPixels(), 200);  // both side edges over 160 rows
  EXPECT_GT(At(512, 384).r, 250);
  EXPECT_LT(At(5, 5).r, 5);
  viewer.Deactivate();
  viewer.AntiAlias = false;
  Draw();
  EXPECT_LT(rampPixels(), 10);
}

// A picture size of its own: the same composition at that many pixels.
TEST_F(Render, PictureSizeChosenKeepsTheComposition) {
  auto* cube = scene.AddNewObject<TGLCube>("cube");
  cube->Material.FrontProperties.Emission = {1, 0, 0, 1};
  viewer.PictureWidth = 640;
  viewer.PictureHeight = 480;
  Draw();
  ASSERT_EQ(viewer.DrawnWidth(), 640);
  ASSERT_EQ(pixels.size(), 640u * 480u * 4u);
  auto red = [&](int x, int y) { return pixels[(static_cast<size_t>(y) * 640 + x) * 4]; };
  EXPECT_GT(red(320, 240), 200);
  EXPECT_LT(red(5, 5), 5);
  // The cube's width in the picture scales with it: 1024 pixels wide it spans 1.6 times as many.
  int across = 0;
  for (int x = 0; x < 640; ++x) across += red(x, 240) > 128;
  viewer.Deactivate();
  viewer.PictureWidth = viewer.PictureHeight = 0;
  Draw();
  int acrossFull = 0;
  for (int x = 0; x < 1024; ++x) acrossFull += At(x, 384).r > 128;
  EXPECT_NEAR(acrossFull, across * 1.6, 4);
}

TEST_F(Render, MirrorShowsTheObjectBelowIt) {
  Light({0, 5, 5});
  camera->Position = {0, 1, 5};
  auto* target = scene.AddNewObject<TGLDummyCube>("target");
  target->Position = {0, -0.5f, 0};
  camera->TargetObject = target;
  TGLMirror* mirror = Floor(40, {1, 1, 1, 0.5f});
  auto* cube = scene.AddNewObject<TGLCube>("cube");
  cube->Position = {0, 0, 0};
  cube->Material.FrontProperties.Emission = {1, 0, 0, 1};
  cube->Material.FrontProperties.Diffuse = {0, 0, 0, 1};
  Draw();
  // Find the cube's lowest red row on the centre column, then look below it, past the floor line.
  int bottom = -1;
  for (int y = 0; y < viewer.Height; ++y)
    if (At(512, y).r > 200 && At(512, y).g < 50) bottom = y;
  ASSERT_GT(bottom, 0);
  int reflected = 0;
  for (int y = bottom + 5; y < std::min(viewer.Height, bottom + 200); ++y) {
    Rgba p = At(512, y);
    if (p.r > 60 && p.r > p.g + 40) ++reflected;
  }
  EXPECT_GT(reflected, 20) << "no red mirror image below the cube";
  // Without the mirror the floor below stays grey.
  mirror->Visible = false;
  Draw();
  int red = 0;
  for (int y = bottom + 5; y < std::min(viewer.Height, bottom + 200); ++y)
    if (At(512, y).r > 60 && At(512, y).r > At(512, y).g + 40) ++red;
  EXPECT_EQ(red, 0);
}

// A bar wider than a small mirror: its reflection shows inside the mirror's outline and nowhere
// else, whether the eye is above the mirror or beyond its edge.
TEST_F(Render, ReflectionStaysInsideTheMirror) {
  viewer.AntiAlias = false;
  viewer.BackgroundColor = {0, 0, 1, 1};
  auto* target = scene.AddNewObject<TGLDummyCube>("target");
  target->Position = {0, -1, -1.5f};
  camera->TargetObject = target;
  TGLMirror* mirror = Floor(2, {0, 0, 0, 0.3f});
  mirror->Position = {0, -1, -1};
  auto* bar = scene.AddNewObject<TGLCube>("bar");
  bar->Position = {0, -0.6f, -1.5f};
  bar->CubeWidth = 8;
  bar->CubeHeight = 0.3f;
  bar->CubeDepth = 0.3f;
  bar->Material.FrontProperties.Emission = {1, 0, 0, 1};
  bar->Material.FrontProperties.Diffuse = {0, 0, 0, 1};
  for (TVector3 eye : {TVector3(0, 0.8f, -0.5f), TVector3(0, 1.5f, 3)}) {
    SCOPED_TRACE(eye.z);
    camera->Position = eye;
    // Where the mirror is: drawn alone, opaque green.
    bar->Visible = false;
    mirror->Material.BlendingMode = bmOpaque;
    mirror->Material.FrontProperties.Emission = {0, 1, 0, 1};
    Draw();
    const std::vector<uint8_t> mirrorPixels = pixels;
    auto inMirror = [&](int x, int y) {
      const uint8_t* p = &mirrorPixels[(static_cast<size_t>(y) * viewer.Width + x) * 4];
      return p[1] > 128 && p[2] < 64;
    };
    // The bar without the mirror, then with a half-transparent one.
    bar->Visible = true;
    mirror->Visible = false;
    Draw();
    const std::vector<uint8_t> plain = pixels;
    mirror->Visible = true;
    mirror->Material.BlendingMode = bmTransparency;
    mirror->Material.FrontProperties.Emission = {0, 0, 0, 1};
    mirror->Material.FrontProperties.Diffuse = {0, 0, 0, 0.3f};
    Draw();
    int reflected = 0, outside = 0;
    for (int y = 0; y < viewer.Height; ++y)
      for (int x = 0; x < viewer.Width; ++x) {
        const size_t i = (static_cast<size_t>(y) * viewer.Width + x) * 4;
        const bool red = pixels[i] > 100 && pixels[i + 2] < 100;
        const bool wasRed = plain[i] > 100 && plain[i + 2] < 100;
        if (red && !wasRed) (inMirror(x, y) ? reflected : outside)++;
      }
    EXPECT_GT(reflected, 100) << "no reflection of the bar";
    EXPECT_EQ(outside, 0) << "reflection outside the mirror";
  }
}

// The smoothing pass skips the parts of the picture nothing was drawn on. Whatever a scene
// draws (small objects, a floor running past the eye, sprites, cel outlines, the HUD), every
// pixel inside a flat area must come out as drawn, never as the background.
TEST_F(Render, SmoothingSkipsOnlyWhatNothingWasDrawnOn) {
  viewer.BackgroundColor = {0, 0, 0.5f, 1};
  Light({0, 5, 5});
  TGLCelShader cel;
  cel.OutlineWidth = 6;
  TGLWindowsBitmapFont font;
  const struct {
    const char* name;
    std::function<void()> build;
  } scenes[] = {
      {"a small cube in a corner",
       [&] {
         auto* cube = scene.AddNewObject<TGLCube>("cube");
         cube->Position = {-2.2f, 1.5f, 0};
         cube->Scale = {0.3f, 0.3f, 0.3f};
         cube->Material.FrontProperties.Emission = {1, 1, 0, 1};
       }},
      {"a floor running under the eye, with a reflection",
       [&] {
         camera->Position = {0, 0.5f, 3};
         Floor(40, {0.3f, 0.3f, 0.3f, 0.6f});
         auto* cube = scene.AddNewObject<TGLCube>("cube");
         cube->Position = {0.8f, -0.5f, 0};
         cube->Material.FrontProperties.Emission = {1, 0, 0, 1};
       }},
      {"a glow sprite and a cel-shaded sphere with its outline",
       [&] {
         auto* sprite = scene.AddNewObject<TGLSprite>("glow");
         sprite->Position = {1.5f, -1, 0};
         sprite->Width = sprite->Height = 0.8f;
         sprite->Material.FrontProperties.Emission = {0, 1, 0, 1};
         sprite->Material.BlendingMode = bmAdditive;
         auto* sphere = scene.AddNewObject<TGLSphere>("sphere");
         sphere->Position = {-1, 0.5f, 0};
         sphere->Radius = 0.4f;
         sphere->Material.FrontProperties.Diffuse = {1, 0.5f, 0, 1};
         sphere->Material.Shader = &cel;
       }},
      {"HUD text and a HUD sprite",
       [&] {
         auto* text = scene.AddNewObject<TGLHUDText>("text");
         text->BitmapFont = &font;
         text->Text = "HUD";
         text->Position = {100, 700, 0};
         auto* sprite = scene.AddNewObject<TGLHUDSprite>("emblem");
         sprite->Position = {900, 100, 0};
         sprite->Width = sprite->Height = 64;
         sprite->Material.FrontProperties.Diffuse = {1, 1, 1, 1};
         sprite->Material.Texture.Disabled = true;
       }},
  };
  for (const auto& s : scenes) {
    SCOPED_TRACE(s.name);
    for (TGLBaseSceneObject* child : std::vector<TGLBaseSceneObject*>(scene.Objects.Children()))
      if (child != camera && !IsA<TGLLightSource>(child)) child->Visible = false;
    camera->Position = {0, 0, 4};
    s.build();
    viewer.AntiAlias = false;
    Draw();
    const std::vector<uint8_t> drawn = pixels;
    viewer.AntiAlias = true;
    Draw();
    auto rgb = [](const std::vector<uint8_t>& p, int x, int y) {
      const size_t i = (static_cast<size_t>(y) * 1024 + x) * 4;
      return p[i] << 16 | p[i + 1] << 8 | p[i + 2];
    };
    const int background = rgb(drawn, 0, 0);
    int flatDrawn = 0, lost = 0;
    for (int y = 1; y < 767; ++y)
      for (int x = 1; x < 1023; ++x) {
        const int c = rgb(drawn, x, y);
        if (c == background || c != rgb(drawn, x - 1, y) || c != rgb(drawn, x + 1, y) ||
            c != rgb(drawn, x, y - 1) || c != rgb(drawn, x, y + 1))
          continue;
        ++flatDrawn;
        if (rgb(pixels, x, y) != c) ++lost;
      }
    EXPECT_GT(flatDrawn, 200) << "the scene drew nothing";
    EXPECT_EQ(lost, 0);
  }
}

// A flat free form (one way round, like a key legend) shows from the front, turned or scaled,
// and not from behind.
TEST_F(Render, OneSidedFreeFormShowsItsFrontOnly) {
  auto* form = scene.AddNewObject<TGLFreeForm>("legend");
  TMeshObject mesh;
  for (auto [x, y] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
    mesh.Vertices.emplace_back(static_cast<float>(x), static_cast<float>(y), 0.0f);
    mesh.Normals.emplace_back(0.0f, 0.0f, 1.0f);
  }
  mesh.Indices = {0, 1, 2, 0, 2, 3};
  form->MeshObjects.push_back(std::move(mesh));
  ++form->MeshVersion;
  form->Material.FrontProperties.Emission = {1, 1, 1, 1};
  const struct {
    float turn, scale;
    bool seen;
  } cases[] = {{0, 1, true}, {0, 2, true}, {40, 1, true}, {180, 1, false}, {130, 2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.turn);
    form->SetTurnAngle(c.turn);
    form->Scale = {c.scale, c.scale, c.scale};
    Draw();
    EXPECT_EQ(At(512, 384).r > 128, c.seen);
  }
}

TEST_F(Render, CelOutlineIsOutlineWidthPixelsWide) {
  viewer.BackgroundColor = {0, 0, 1, 1};
  TGLCelShader cel;
  for (float width : {1.0f, 3.0f, 6.0f}) {
    cel.OutlineWidth = width;
    auto* sphere = scene.Find<TGLSphere>("sphere");
    if (!sphere) sphere = scene.AddNewObject<TGLSphere>("sphere");
    sphere->Radius = 1;
    sphere->Material.FrontProperties.Diffuse = {0, 0, 0, 1};
    sphere->Material.FrontProperties.Emission = {0, 1, 0, 1};
    sphere->Material.Shader = &cel;
    Draw();
    // Along the centre row: blue background, then black outline, then the green sphere.
    int x = 0;
    while (x < 512 && At(x, 384).b > 128) ++x;
    int start = x;
    while (x < 512 && At(x, 384).g < 128 && At(x, 384).b < 128) ++x;
    ASSERT_LT(x, 512);
    EXPECT_NEAR(x - start, width, 1.0f) << "outline width " << width;
  }
}

TEST_F(Render, AdditiveSpriteBrightensItsBackground) {
  viewer.BackgroundColor = {0.3f, 0.3f, 0.3f, 1};
  auto* sprite = scene.AddNewObject<TGLSprite>("glow");
  sprite->Width = sprite->Height = 1;
  sprite->Material.FrontProperties.Diffuse = {0, 0, 0, 1};
  sprite->Material.FrontProperties.Emission = {1, 0, 0, 1};
  sprite->Material.BlendingMode = bmAdditive;
  sprite->NoZWrite = true;
  camera->Position = {2, 1, 4};  // seen from aside, the sprite still faces the camera
  camera->TargetObject = sprite;
  Draw();
  Rgba centre = At(512, 384), outside = At(10, 10);
  EXPECT_GT(centre.r, 240);
  EXPECT_NEAR(centre.g, outside.g, 3);  // added, not painted over
  EXPECT_NEAR(outside.r, 77, 3);
  // Facing the camera: the sprite covers the same square however the camera looks at it.
  int wide = 0;
  for (int x = 0; x < viewer.Width; ++x) wide += At(x, 384).r > 200;
  EXPECT_GT(wide, 80);
}

TEST_F(Render, HudTextAndSpriteInScreenCoordinates) {
  TGLWindowsBitmapFont font;
  auto* text = scene.AddNewObject<TGLHUDText>("hud");
  text->BitmapFont = &font;
  text->Text = "MMMMMMMM";
  text->Position = {512, 0, 0};
  text->Alignment = taCenter;
  text->Layout = tlTop;
  auto* sprite = scene.AddNewObject<TGLHUDSprite>("emblem");
  sprite->Position = {960, 704, 0};
  sprite->Width = sprite->Height = 128;
  sprite->Material.FrontProperties.Diffuse = {1, 1, 1, 1};
  sprite->Material.Texture.Disabled = true;
  Draw();
  int minX = 9999, maxX = -1, maxY = -1;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 896; ++x)
      if (At(x, y).r > 128) minX = std::min(minX, x), maxX = std::max(maxX, x), maxY = std::max(maxY, y);
  ASSERT_GE(maxX, 0) << "no text drawn";
  EXPECT_NEAR((minX + maxX) / 2.0, 512, 4);  // centred on x = 512
  EXPECT_LT(maxY, 20);                       // hanging from the top edge
  EXPECT_GT(At(1000, 750).r, 200);           // the sprite fills the bottom right corner
  EXPECT_GT(At(900, 645).r, 200);
  EXPECT_LT(At(890, 630).r, 10);
}

TEST_F(Render, TextureRowZeroIsTheBottomAndUploadsFollowChanges) {
  auto* plane = scene.AddNewObject<TGLPlane>("screen");
  plane->Width = 8;
  plane->Height = 8;
  TGLTextureExItem& item = plane->Material.TextureExItem(0);
  item.Texture.Disabled = false;
  item.Texture.TextureMode = tmReplace;
  item.Texture.MinFilter = miNearest;
  item.Texture.MagFilter = maNearest;
  uint8_t* bits = item.Texture.Image.SetSize(512, 256);
  auto fill = [&](uint8_t bottom, uint8_t top) {
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 512; ++x) {
        uint8_t* p = bits + (y * 512 + x) * 4;
        p[0] = y < 128 ? bottom : top;
        p[1] = y < 128 ? top : bottom;
        p[2] = 0;
        p[3] = 255;
      }
    item.Texture.Image.NotifyChange();
  };
  fill(255, 0);
  Draw();
  EXPECT_GT(At(512, 700).r, 200);  // bottom of the screen: row 0 of the picture
  EXPECT_GT(At(512, 60).g, 200);
  fill(0, 255);  // the same buffer, changed in place
  EXPECT_EQ(item.Texture.Image.Bits(), bits);
  Draw();
  EXPECT_GT(At(512, 700).g, 200);
  EXPECT_GT(At(512, 60).r, 200);
}

TEST_F(Render, SpaceTextIsCentredAndExtruded) {
  Light({0, 0, 5});
  auto* text = scene.AddNewObject<TGLSpaceText>("text");
  text->Text = "A Real Emulator?";
  text->Scale = {0.3f, 0.3f, 0.3f};
  text->Material.FrontProperties.Diffuse = {1, 1, 1, 1};
  text->Material.FrontProperties.Emission = {1, 0.5f, 0, 1};
  camera->Position = {0, 0.1f, 3};
  Draw();
  int minX = 9999, maxX = -1;
  for (int y = 0; y < viewer.Height; ++y)
    for (int x = 0; x < viewer.Width; ++x)
      if (At(x, y).r > 200) minX = std::min(minX, x), maxX = std::max(maxX, x);
  ASSERT_GE(maxX, 0) << "no text drawn";
  EXPECT_NEAR((minX + maxX) / 2.0, 512, 12);
  EXPECT_GT(maxX - minX, 300);
  // From aside, the extruded sides show.
  camera->Position = {3, 0.1f, 1};
  camera->TargetObject = text;
  Draw();
  int lit = 0;
  for (int x = 0; x < viewer.Width; ++x) lit += At(x, 384).r > 100;
  EXPECT_GT(lit, 10);
}

}  // namespace

namespace {

// The pointer in picture coordinates, read back right after a warp. (Full screen needs a window
// manager to take effect, which Xvfb lacks, so only the plain window is checked here.)
TEST(Viewer, PointerInPictureCoordinates) {
  for (bool fullScreen : {false}) {
    TGLScene scene;
    TGLFullScreenViewer viewer;
    viewer.FullScreen = fullScreen;
    viewer.VSync = false;
    viewer.Scene = &scene;
    viewer.Cursor = crNone;
    viewer.Activate();
    viewer.Render();
    for (auto [x, y] : {std::pair{512, 384}, {100, 700}, {1000, 20}}) {
      viewer.WarpPointer(x, y);
      viewer.ProcessEvents();
      int px = -1, py = -1;
      viewer.GetPointer(px, py);
      EXPECT_NEAR(px, x, 2) << "full screen " << fullScreen;
      EXPECT_NEAR(py, y, 2) << "full screen " << fullScreen;
    }
    std::vector<uint8_t> pixels;
    viewer.ReadPixels(pixels);
    EXPECT_EQ(pixels.size(), 1024u * 768u * 4u);
    viewer.Deactivate();
    EXPECT_FALSE(viewer.Active());
  }
}

}  // namespace
