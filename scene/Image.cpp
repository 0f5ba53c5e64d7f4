// Pictures for textures, read with stb_image; stored with row 0 at the bottom.
#include <cstring>
#include <fstream>
#include <iterator>

#include "scene/GLMaterial.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>

void TGLTextureImage::LoadFromMemory(const uint8_t* data, size_t size) {
  // stb_image takes the length as an int, so a larger size must be refused before the cast.
  if (!data || size == 0 || size > 0x7fffffff) throw scene::Error("image: empty or too large");
  int w = 0, h = 0, channels = 0;
  stbi_uc* rgba = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4);
  if (!rgba) throw scene::Error(std::string("image: ") + stbi_failure_reason());
  if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
    stbi_image_free(rgba);
    throw scene::Error("image: size out of range");
  }
  // The target is resized only once the decoded size has passed the range check, so a rejected
  // picture leaves the current pixels alone.
  uint8_t* out = SetSize(w, h);
  size_t row = static_cast<size_t>(w) * 4;
  // stb_image gives the top row first, so the rows are turned over while copying: with h = 4, row
  // 0 goes to row 3.
  for (int y = 0; y < h; ++y) std::memcpy(out + row * (h - 1 - y), rgba + row * y, row);
  stbi_image_free(rgba);
  NotifyChange();
}

void TGLTextureImage::LoadFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw scene::Error("image: cannot open " + path);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    LoadFromMemory(bytes.data(), bytes.size());
  } catch (const scene::Error& e) {
    // Decoding errors know nothing of the file, so its path is added here.
    throw scene::Error(std::string(e.what()) + " (" + path + ")");
  }
}
