#pragma once
// A bitmap font: the printable ASCII glyphs of a TrueType font rasterised once into one white
// picture whose alpha is the glyph coverage. Internal to the scene library.
#include <array>
#include <string>

#include "scene/GLMaterial.h"

namespace scene {

struct Glyph {
  float Advance = 0;            // pixels to the next glyph
  float Left = 0, Top = 0;      // bitmap offset from the pen (Top: above the baseline)
  float Width = 0, Height = 0;  // bitmap size in pixels
  float U0 = 0, V0 = 0, U1 = 0, V1 = 0;
};

class FontAtlas {
 public:
  // Throws scene::Error when the font cannot be read.
  void Build(const std::string& fontFile, int pixelHeight);
  const Glyph& Get(unsigned char c) const { return Glyphs[c >= 32 && c < 127 ? c - 32 : '?' - 32]; }
  float TextWidth(const std::string& text) const;

  TGLTextureImage Image;
  std::array<Glyph, 95> Glyphs;
  float Ascender = 0, LineHeight = 0;
};

}  // namespace scene
