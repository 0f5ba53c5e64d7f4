// Fuzz target: picture bytes (BMP, PNG, ...) give a picture or a scene::Error.
#include <cstddef>
#include <cstdint>

#include "scene/GLMaterial.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TGLTextureImage image;
  try {
    image.LoadFromMemory(data, size);
  } catch (const scene::Error&) {}
  return 0;
}
