// The scene description reader: every kind of setting lands where it belongs; bad text gets an
// error naming its line.
#include <gtest/gtest.h>

#include "scene/GLCadencer.h"
#include "scene/GLFullScreenViewer.h"
#include "scene/GLScene.h"
#include "scene/SceneDescription.h"

namespace {

// The raw string hands backslashes and quotes to the reader exactly as written, so undoing the
// escapes is the reader's work. Each name a line refers to belongs to an object further up: _Red_
// comes after its library and its shader, and the camera after Collection1. Keep that order when
// adding objects.
const char* kScene = R"(# the computer scene, shortened
object GLScene1 TGLScene
object GLMaterialLibrary1 TGLMaterialLibrary
  TexturePaths "/tmp/textures;/opt/other"
object GLCelShader1 TGLCelShader
  CelShaderOptions csoOutlines
  OutlineWidth 3
object GLWindowsBitmapFont1 TGLWindowsBitmapFont
  Height -11
  Color 1 1 1 1
object _Red_ TGLLibMaterial parent GLMaterialLibrary1
  Material.FrontProperties.Diffuse 1 0 0 1
  Material.Shader GLCelShader1
object GLLightSource2 TGLLightSource
  Position 1 400 20
  ConstAttenuation 5
  LightStyle lsOmni
  SpotCutOff 180
object Collection1 TGLDummyCube
  CubeSize 1
object GLMirror1 TGLMirror parent Collection1
  Width 40
  Height 40
  Position 0 -1 0
  Direction 0 1 0
  Up 0 0 1
  Material.FrontProperties.Diffuse 1 1 1 0.65
  Material.BlendingMode bmTransparency
object c64 TGLFreeForm parent Collection1
  Position 0 -0.99 2
  PitchAngle 90
  MaterialLibrary GLMaterialLibrary1
  IgnoreMissingTextures true
  AutoCentering macCenterX macCenterY macCenterZ macUseBarycenter
object GLPlane1 TGLPlane parent Collection1
  Width 3.8
  Height 3
  Material.TextureEx[0].Texture.Disabled false
  Material.TextureEx[0].Texture.TextureMode tmReplace
  Material.TextureEx[0].Texture.MinFilter miLinear
  Material.TextureEx[0].TextureScale 0.75 1 1
object GLSprite1 TGLSprite parent Collection1
  Width 0.5
  Height 0.5
  NoZWrite true
  MirrorU false
  Material.FrontProperties.Emission 1 0 0 1
  Material.BlendingMode bmAdditive
  Material.Texture.MagFilter maNearest
object GLSpaceText1 TGLSpaceText
  Text "say \"hi\" \\ bye"  # trailing comment
  AdjustHorz haCenter
  Scale 0.3 0.3 0.3
  Visible false
object GLHUDText1 TGLHUDText
  Position 512 0 0
  Alignment taCenter
  Layout tlTop
  BitmapFont GLWindowsBitmapFont1
  Text "Special"
object GLCamera1 TGLCamera
  Position 0 2 4
  FocalLength 150
  DepthOfView 100
  NearPlaneBias 0.01
  TargetObject Collection1
object GLCadencer1 TGLCadencer
  MinDeltaTime 0.01
object GLFullScreenViewer1 TGLFullScreenViewer
  Camera GLCamera1
  BackgroundColor 0 0 0 1
  Cursor crNone
)";

// Loads kScene once, then looks objects up by name and compares a sample of their settings, at
// least one for each form of value: numbers, vectors, flags, enum words, quoted text and
// references to other objects. The viewer and the cadencer are made here and handed in through the
// options, so their sections must fill these two instances.
TEST(SceneDescription, ReadsEverySetting) {
  TGLScene scene;
  TGLFullScreenViewer viewer;
  TGLCadencer cadencer;
  scene::DescriptionOptions options;
  options.Viewer = &viewer;
  options.Cadencer = &cadencer;
  options.LoadFiles = false;
  scene::LoadSceneDescription(kScene, scene, options);

  // The TGLScene section creates nothing new; it names the scene that was passed in.
  EXPECT_EQ(scene.Name, "GLScene1");
  auto* library = scene.FindMaterialLibrary("GLMaterialLibrary1");
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(library->TexturePaths, "/tmp/textures;/opt/other");
  auto* shader = scene.FindCelShader("GLCelShader1");
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(shader->OutlineWidth, 3);
  ASSERT_NE(library->LibMaterialByName("_Red_"), nullptr);
  // Comparing pointers shows that the name GLCelShader1 was resolved to the shader object itself,
  // not to a copy with equal settings.
  EXPECT_EQ(library->LibMaterialByName("_Red_")->Material.Shader, shader);

  // Top level in file order: lights, groups, texts, camera.
  const auto& top = scene.Objects.Children();
  // The five are the light, Collection1, the space text, the HUD text and the camera. Libraries,
  // shaders, fonts, the viewer and the cadencer are not scene objects, and objects with a parent
  // hang below Collection1. Asserting the count keeps the indexing below in range.
  ASSERT_EQ(top.size(), 5u);
  EXPECT_EQ(top[0]->Name, "GLLightSource2");
  EXPECT_EQ(top[1]->Name, "Collection1");
  EXPECT_EQ(top[4]->Name, "GLCamera1");

  auto* mirror = scene.Find<TGLMirror>("GLMirror1");
  ASSERT_NE(mirror, nullptr);
  EXPECT_EQ(mirror->Parent(), top[1]);
  EXPECT_EQ(mirror->Width, 40);
  EXPECT_EQ(mirror->Material.BlendingMode, bmTransparency);
  // The fourth number of a colour is its alpha. 0.65 has no exact binary form, hence the float
  // comparison.
  EXPECT_FLOAT_EQ(mirror->Material.FrontProperties.Diffuse.a, 0.65f);
  EXPECT_EQ(mirror->Up, TVector3(0, 0, 1));

  auto* c64 = scene.Find<TGLFreeForm>("c64");
  ASSERT_NE(c64, nullptr);
  // PitchAngle has no field checked here; it shows as a turned pair of axes. At 90 degrees
  // Direction ends on +y and Up on -z, and the tolerance absorbs the rounding of the rotation.
  EXPECT_NEAR(c64->Direction.y, 1, 1e-6);
  EXPECT_NEAR(c64->Up.z, -1, 1e-6);
  EXPECT_EQ(c64->MaterialLibrary, library);
  EXPECT_TRUE(c64->IgnoreMissingTextures);
  // The four words on the AutoCentering line are combined into one set of bits.
  EXPECT_EQ(c64->AutoCentering, macCenterX | macCenterY | macCenterZ | macUseBarycenter);

  auto* plane = scene.Find<TGLPlane>("GLPlane1");
  // Four lines of the description mention TextureEx[0]. The first has to create the item and the
  // others reuse it, so the list holds one item, not four.
  ASSERT_EQ(plane->Material.TextureEx.size(), 1u);
  EXPECT_FALSE(plane->Material.TextureEx[0].Texture.Disabled);
  EXPECT_EQ(plane->Material.TextureEx[0].Texture.TextureMode, tmReplace);
  EXPECT_EQ(plane->Material.TextureEx[0].TextureScale, TVector3(0.75f, 1, 1));

  auto* sprite = scene.Find<TGLSprite>("GLSprite1");
  EXPECT_TRUE(sprite->NoZWrite);
  EXPECT_EQ(sprite->Material.BlendingMode, bmAdditive);
  EXPECT_EQ(sprite->Material.Texture.MagFilter, maNearest);

  auto* text = scene.Find<TGLSpaceText>("GLSpaceText1");
  EXPECT_EQ(text->Text, "say \"hi\" \\ bye");
  EXPECT_FALSE(text->Visible);

  auto* hud = scene.Find<TGLHUDText>("GLHUDText1");
  EXPECT_EQ(hud->Alignment, taCenter);
  EXPECT_EQ(hud->BitmapFont, scene.FindBitmapFont("GLWindowsBitmapFont1"));
  EXPECT_EQ(hud->Position.x, 512);

  auto* camera = scene.Find<TGLCamera>("GLCamera1");
  EXPECT_EQ(camera->FocalLength, 150);
  EXPECT_FLOAT_EQ(camera->NearPlaneBias, 0.01f);
  EXPECT_EQ(camera->TargetObject, top[1]);
  EXPECT_EQ(viewer.Camera, camera);
  EXPECT_EQ(viewer.Cursor, crNone);
  // The expected value must be the float 0.01f although the field is compared as a double. The
  // number passes through float on its way in, and 0.01f widened differs from the double 0.01 by
  // about 2e-10, more than this comparison allows.
  EXPECT_DOUBLE_EQ(cadencer.MinDeltaTime, 0.01f);
  auto* light = scene.Find<TGLLightSource>("GLLightSource2");
  EXPECT_EQ(light->ConstAttenuation, 5);
}

TEST(SceneDescription, ErrorsNameTheirLine) {
  struct Case {
    const char* text;
    int line;
    // Only a part of the expected message, so the wording around it may change freely.
    const char* message;
  } cases[] = {
      {"  Position 1 2 3\n", 1, "before the first object"},
      {"object a TGLCube\nobject a TGLCube\n", 2, "a second object named a"},
      {"object a TGLTeapot\n", 1, "unknown kind"},
      {"object a TGLCube parent nowhere\n", 1, "no object named nowhere"},
      {"object a TGLCube\n  Position 1 2\n", 2, "Position takes 3 values"},
      {"object a TGLCube\n\n  Position 1 x 3\n", 3, "expected a number"},
      {"object a TGLCube\n  Position 1 nan 3\n", 2, "expected a number"},
      {"object a TGLCube\n  Visible yes\n", 2, "true or false"},
      {"object a TGLCube\n  Radius 1\n", 2, "unknown setting Radius"},
      {"object a TGLCube\n  Material.BlendingMode bmGlow\n", 2, "one of bmOpaque"},
      {"object a TGLSpaceText\n  Text \"open\n", 2, "closing quote"},
      {"object c TGLCamera\n  TargetObject ghost\n", 2, "no object named ghost"},
      {"object a TGLCube\n  Material.TextureEx[x].TextureScale 1 1 1\n", 2, "TextureEx[INDEX]"},
      {"object m TGLLibMaterial\n", 1, "parent LIBRARY"},
      {"object s TGLSphere\n  Slices 2.5\n", 2, "whole number"},
      {"object f TGLFreeForm\n  MaterialLibrary lib\n", 2, "no material library"},
      {"object a\n", 1, "expected: object NAME KIND"},
  };
  for (const Case& c : cases) {
    // A fresh scene for each text, because most of them name their object a and a repeated name is
    // itself an error.
    TGLScene scene;
    try {
      scene::LoadSceneDescription(c.text, scene);
      // Reached only when nothing was thrown. The failure is recorded without leaving the test, so
      // the remaining texts still run.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const scene::DescriptionError& e) {
      EXPECT_EQ(e.Line, c.line) << c.text;
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << e.what();
    }
  }
}

// A setting belongs to its kinds: a HUD sprite is a sprite and takes a sprite's settings; a
// key another kind has is still unknown here.
TEST(SceneDescription, SettingsFollowTheObjectsKind) {
  struct Case {
    const char* kind;
    const char* setting;
    bool taken;
  } cases[] = {
      {"TGLHUDSprite", "Width 128", true},      {"TGLSprite", "Rotation 30", true},
      {"TGLMirror", "Radius 2", true},          {"TGLPlane", "Radius 2", false},
      {"TGLHUDText", "Width 10", false},        {"TGLSprite", "CubeSize 1", false},
      {"TGLDummyCube", "Position 1 2 3", true}, {"TGLLightSource", "FocalLength 50", false},
  };
  for (const Case& c : cases) {
    TGLScene scene;
    // For TGLPlane and Radius 2 this gives an object line and an indented "Radius 2" below it,
    // which must be refused. The same setting on a TGLMirror must be taken, so the refusal comes
    // from the kind and not from the value.
    const std::string text = std::string("object o ") + c.kind + "\n  " + c.setting + "\n";
    if (c.taken) {
      EXPECT_NO_THROW(scene::LoadSceneDescription(text, scene)) << text;
    } else {
      EXPECT_THROW(scene::LoadSceneDescription(text, scene), scene::DescriptionError) << text;
    }
  }
  // Find goes by type as well as name: the HUD sprite is found under its own class and its base
  // class, while asking for a TGLPlane of that name gives null.
  TGLScene scene;
  scene::LoadSceneDescription("object hud TGLHUDSprite\n  Width 128\n", scene);
  ASSERT_NE(scene.Find<TGLSprite>("hud"), nullptr);  // found as a sprite too
  EXPECT_FLOAT_EQ(scene.Find<TGLHUDSprite>("hud")->Width, 128);
  EXPECT_EQ(scene.Find<TGLPlane>("hud"), nullptr);
}

// No options are passed here, so files are loaded, unlike in the first test. The failure to open
// the model must surface as a DescriptionError carrying the line of the Model setting, not that of
// the object.
TEST(SceneDescription, MissingModelFileIsAnErrorOfItsLine) {
  TGLScene scene;
  try {
    scene::LoadSceneDescription("object m TGLFreeForm\n  Model \"/nonexistent/model.3ds\"\n", scene);
    ADD_FAILURE() << "accepted";
  } catch (const scene::DescriptionError& e) {
    EXPECT_EQ(e.Line, 2);
  }
}

}  // namespace
