// The scene at start-up: built from its stored description, then the five models streamed in
// from the show's resources.
#include <stdexcept>

#include "director/Unit3.h"
#include "platform/Resources.h"
#include "scene/SceneDescription.h"

// show.scene, linked in as text with a terminating zero.
extern "C" const char ShowSceneDescription[];

namespace {

// Looks an object up by its stored name as a T and throws instead of returning null, so the
// pointers BuildScene keeps need no null check where they are used.
template <class T>
T* Need(TGLScene& scene, const char* name) {
  T* object = scene.Find<T>(name);
  if (object == nullptr) throw scene::Error(std::string("The stored scene has no ") + name + ".");
  return object;
}

void LoadPicture(TGLTextureImage& image, const char* resourceName) {
  const auto bytes = platform::FindResource(resourceName);
  if (!bytes) throw std::runtime_error(std::string("The show carries no picture \"") + resourceName + "\".");
  image.LoadFromMemory(bytes->data(), bytes->size());
}

void LoadModel(TGLFreeForm* mesh, const char* resourceName, const char* fileName) {
  const auto bytes = platform::FindResource(resourceName);
  if (!bytes) throw std::runtime_error(std::string("The show carries no model \"") + resourceName + "\".");
  mesh->LoadFromMemory(bytes->data(), bytes->size(), fileName);
}

// Called after LoadModel for each mesh that needs it, so nothing the load does to the material can
// leave the texture switched off.
void EnableOwnTexture(TGLFreeForm* mesh) {
  mesh->Material.Texture.Disabled = false;
}

}  // namespace

// Must run before LoadModels, which works through the pointers set here. FScene, FCadencer and
// FViewer own their objects; GLScene1, GLCadencer1 and GLFullScreenViewer1 are plain pointers to
// the same objects and must not be deleted or used after the owners are reset.
void TDataModule3::BuildScene() {
  FScene = std::make_unique<TGLScene>();
  FCadencer = std::make_unique<TGLCadencer>();  // the frame timer's clock starts here
  FViewer = std::make_unique<TGLFullScreenViewer>();
  scene::DescriptionOptions options;
  // The viewer and cadencer are created before the description is loaded because the loader is
  // handed pointers to them.
  options.Viewer = FViewer.get();
  options.Cadencer = FCadencer.get();
  options.LoadFiles = false;  // models and pictures come from the resources
  scene::LoadSceneDescription(ShowSceneDescription, *FScene, options);

  // The names below have to match those in the stored description. Renaming an object there
  // without changing it here stops the start-up with a scene::Error that gives the name looked
  // for.
  TGLScene& s = *FScene;
  GLScene1 = FScene.get();
  GLLightSource1 = Need<TGLLightSource>(s, "GLLightSource1");
  monitor = Need<TGLFreeForm>(s, "monitor");
  GLPlane1 = Need<TGLPlane>(s, "GLPlane1");
  GLDummyCube1 = Need<TGLDummyCube>(s, "GLDummyCube1");
  drive = Need<TGLFreeForm>(s, "drive");
  c64 = Need<TGLFreeForm>(s, "c64");
  GLMirror1 = Need<TGLMirror>(s, "GLMirror1");
  dummyled1 = Need<TGLDummyCube>(s, "dummyled1");
  led1 = Need<TGLLightSource>(s, "led1");
  ledglobe1 = Need<TGLSphere>(s, "ledglobe1");
  dummyled2 = Need<TGLDummyCube>(s, "dummyled2");
  led2 = Need<TGLLightSource>(s, "led2");
  ledglobe2 = Need<TGLSphere>(s, "ledglobe2");
  GLSpaceText1 = Need<TGLSpaceText>(s, "GLSpaceText1");
  GLCamera1 = Need<TGLCamera>(s, "GLCamera1");
  GLMaterialLibrary1 = s.FindMaterialLibrary("GLMaterialLibrary1");
  GLCadencer1 = FCadencer.get();
  GLFullScreenViewer1 = FViewer.get();
  GLLightSource2 = Need<TGLLightSource>(s, "GLLightSource2");
  GLHUDText1 = Need<TGLHUDText>(s, "GLHUDText1");
  GLWindowsBitmapFont1 = s.FindBitmapFont("GLWindowsBitmapFont1");
  GLDummyCube2 = Need<TGLDummyCube>(s, "GLDummyCube2");
  Collection1 = Need<TGLDummyCube>(s, "Collection1");
  collection2 = Need<TGLDummyCube>(s, "collection2");
  collection3 = Need<TGLDummyCube>(s, "collection3");
  logo = Need<TGLFreeForm>(s, "logo");
  GLCelShader1 = s.FindCelShader("GLCelShader1");
  collection4 = Need<TGLDummyCube>(s, "collection4");
  GLCube1 = Need<TGLCube>(s, "GLCube1");
  VyrLogo = Need<TGLFreeForm>(s, "VyrLogo");
  collection5 = Need<TGLDummyCube>(s, "collection5");
  GLLightSource3 = Need<TGLLightSource>(s, "GLLightSource3");
  GLSprite1 = Need<TGLSprite>(s, "GLSprite1");
  GLSprite2 = Need<TGLSprite>(s, "GLSprite2");
  GLHUDSprite1 = Need<TGLHUDSprite>(s, "GLHUDSprite1");
  // These three lookups do not go through Need, so their results are tested together here, before
  // LoadModels uses the library and the shader.
  if (GLMaterialLibrary1 == nullptr || GLCelShader1 == nullptr || GLWindowsBitmapFont1 == nullptr)
    throw scene::Error("The stored scene lacks its material library, cel shader or font.");

  // The sprites must have been looked up by now. GLSprite2 has no load of its own: LoadModels
  // assigns GLSprite1 to it.
  LoadPicture(GLSprite1->Material.Texture.Image, "sprite");
  LoadPicture(GLHUDSprite1->Material.Texture.Image, "emblem");

  GLCadencer1->Scene = GLScene1;
  // This handler and the viewer's below capture the bare this pointer, so the data module has to
  // stay alive and at the same address for as long as they can be called.
  GLCadencer1->OnProgress = [this](TGLCadencer* sender, double deltaTime, double newTime) {
    GLCadencer1Progress(sender, deltaTime, newTime);
  };
  GLFullScreenViewer1->Scene = GLScene1;
  GLFullScreenViewer1->Camera = GLCamera1;
  GLFullScreenViewer1->OnClick = [this](TGLFullScreenViewer* sender) { GLFullScreenViewer1Click(sender); };
  GLFullScreenViewer1->OnMouseDown = [this](TGLFullScreenViewer* sender, TMouseButton button, int x, int y) {
    GLFullScreenViewer1MouseDown(sender, button, x, y);
  };
  GLFullScreenViewer1->OnMouseUp = [this](TGLFullScreenViewer* sender, TMouseButton button, int x, int y) {
    GLFullScreenViewer1MouseUp(sender, button, x, y);
  };
}

// Fills the meshes BuildScene found, each from its own resource, and sets their sizes. The order
// matters in two places: the logo comes before its materials are given the shader, and GLSprite2
// is assigned only after BuildScene has loaded GLSprite1's picture.
void TDataModule3::LoadModels() {
  // Set before the load so that it already holds while the model is read; drive and c64 do the
  // same, while logo and VyrLogo are loaded without it.
  monitor->IgnoreMissingTextures = true;
  LoadModel(monitor, "monitor", "monitor.3DS");
  EnableOwnTexture(monitor);
  // A hundredth of the model's own units: 300 units across become 3 in the scene.
  monitor->Scale = TVector3(0.01f, 0.01f, 0.01f);

  LoadModel(logo, "logo", "logo.3DS");
  logo->Scale = TVector3(0.01f, 0.01f, 0.01f);
  logo->Position.y = 2;
  logo->Position.x = 0;
  logo->Position.z = 0;

  // The logo's two cel-shaded materials; models loaded later share them by name.
  for (const char* name : {"_Blue_", "_Red_"})
    if (TGLLibMaterial* material = GLMaterialLibrary1->LibMaterialByName(name))
      material->Shader() = GLCelShader1;

  LoadModel(VyrLogo, "logovyr", "logovyr.3DS");
  EnableOwnTexture(VyrLogo);
  // Written as a float division because 1 / 300 in whole numbers would be 0 and flatten the model
  // to nothing.
  VyrLogo->Scale = TVector3(1.0f / 300, 1.0f / 300, 1.0f / 300);
  VyrLogo->Position.y = 0;
  VyrLogo->Position.x = 0;
  VyrLogo->Position.z = 0;

  drive->IgnoreMissingTextures = true;
  LoadModel(drive, "drive", "1541.3DS");
  EnableOwnTexture(drive);
  drive->Scale = TVector3(0.01f, 0.01f, 0.01f);

  c64->IgnoreMissingTextures = true;
  LoadModel(c64, "c64", "c64.3DS");
  EnableOwnTexture(c64);
  c64->Scale = TVector3(0.01f, 0.01f, 0.01f);

  GLSprite2->Assign(*GLSprite1);
  // Hidden after the Assign, so the sprite starts invisible whatever the assignment did to this
  // flag.
  GLSprite2->Visible = false;
}
