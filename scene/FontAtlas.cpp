/*
 * Renders the printable ASCII characters of a font into a grid of equal cells in one picture, and
 * records for each where it lies and how to place it. Build has to run before Get or TextWidth
 * give useful numbers, since both read the table it fills.
 */
#include "scene/FontAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>

namespace scene {

void FontAtlas::Build(const std::string& fontFile, int pixelHeight) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library)) throw Error("FreeType cannot start");
  FT_Face face = nullptr;
  if (FT_New_Face(library, fontFile.c_str(), 0, &face) ||
      FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::clamp(pixelHeight, 4, 96)))) {
    // Closing the library also frees a face that opened but refused the size.
    FT_Done_FreeType(library);
    throw Error("cannot read font " + fontFile);
  }
  // 16 x 6 cells hold the 95 glyphs. A height of 24 gives cells of 48 and a picture of 768 x 288;
  // 'A' is index 33, so column 1, row 2, at x0 = 48, y0 = 96.
  const int cell = std::clamp(pixelHeight, 4, 96) * 2, columns = 16, rows = 6;
  const int width = cell * columns, height = cell * rows;
  uint8_t* bits = Image.SetSize(width, height);
  for (int i = 0; i < width * height; ++i) {
    // Empty pixels are white too, so filtering at a glyph's edge blends in no dark fringe.
    bits[i * 4 + 0] = bits[i * 4 + 1] = bits[i * 4 + 2] = 255;
    bits[i * 4 + 3] = 0;
  }
  // FreeType gives these metrics in 64ths of a pixel.
  Ascender = static_cast<float>(face->size->metrics.ascender) / 64.0f;
  LineHeight = static_cast<float>(face->size->metrics.height) / 64.0f;
  for (int c = 32; c < 127; ++c) {
    Glyph& g = Glyphs[c - 32];
    // A character that fails to load keeps its entry as it was, all zeros on a first build.
    if (FT_Load_Char(face, c, FT_LOAD_RENDER)) continue;
    const FT_Bitmap& bm = face->glyph->bitmap;
    int w = std::min<int>(bm.width, cell), h = std::min<int>(bm.rows, cell);
    int x0 = ((c - 32) % columns) * cell, y0 = ((c - 32) / columns) * cell;  // y0 from the top
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int row = height - 1 - (y0 + y);  // picture row 0 is the bottom
        // Rows in the bitmap may be padded, so they are stepped by pitch and not by width.
        bits[(row * width + x0 + x) * 4 + 3] = bm.buffer[y * bm.pitch + x];
      }
    g.Advance = static_cast<float>(face->glyph->advance.x) / 64.0f;
    g.Left = static_cast<float>(face->glyph->bitmap_left);
    g.Top = static_cast<float>(face->glyph->bitmap_top);
    g.Width = static_cast<float>(w);
    g.Height = static_cast<float>(h);
    g.U0 = static_cast<float>(x0) / width;
    g.U1 = static_cast<float>(x0 + w) / width;
    g.V0 = 1.0f - static_cast<float>(y0) / height;  // top of the glyph
    g.V1 = 1.0f - static_cast<float>(y0 + h) / height;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  Image.NotifyChange();
}

float FontAtlas::TextWidth(const std::string& text) const {
  float w = 0;
  // Unsigned, so bytes above 127 reach Get as large values and count as '?', one for each byte.
  for (unsigned char c : text) w += Get(c).Advance;
  return w;
}

}  // namespace scene
