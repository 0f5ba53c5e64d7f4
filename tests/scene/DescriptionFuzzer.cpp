// Fuzz target: any text given to the scene description reader gives a scene or a DescriptionError.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scene/GLCadencer.h"
#include "scene/GLFullScreenViewer.h"
#include "scene/GLScene.h"
#include "scene/SceneDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TGLScene scene;
  TGLFullScreenViewer viewer;
  TGLCadencer cadencer;
  scene::DescriptionOptions options;
  options.Viewer = &viewer;
  options.Cadencer = &cadencer;
  options.LoadFiles = false;
  try {
    scene::LoadSceneDescription(std::string_view(reinterpret_cast<const char*>(data), size), scene, options);
  } catch (const scene::Error&) {}
  return 0;
}
