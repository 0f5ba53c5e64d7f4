// Fuzz target: model bytes (3DS) give meshes or a scene::Error; texture names are looked up in
// an empty library folder and ignored when missing.
#include <cstddef>
#include <cstdint>

#include "scene/GLObjects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TGLMaterialLibrary library;
  library.TexturePaths = "/nonexistent";
  TGLFreeForm form;
  form.MaterialLibrary = &library;
  form.IgnoreMissingTextures = true;
  form.AutoCentering = macCenterX | macCenterY | macCenterZ | macUseBarycenter;
  try {
    form.LoadFromMemory(data, size, "fuzz.3ds");
  } catch (const scene::Error&) {}
  return 0;
}
