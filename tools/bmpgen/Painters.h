// The four kinds of picture the show carries, painted from their settings in the picture list.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "tools/bmpgen/BmpWriter.h"
#include "tools/modelgen/Glyphs.h"

namespace bmpgen {

struct PictureSpec {
  std::string File, Kind, Text;
  int Width = 0, Height = 0, Bits = 32;
  std::map<std::string, std::vector<glm::vec3>> Colours;  // named colour lists
};

struct Picture {
  std::vector<Rgba> Pixels;      // 32-bit pictures
  std::vector<uint8_t> Indices;  // 8-bit pictures
  std::array<Rgba, 256> Palette{};
};

// Badge: brushed metal, lettering in ink, slanted rainbow bands.
Picture PaintBadge(const PictureSpec& spec, const modelgen::Glyphs& glyphs);
// Reflection map for chrome: sky above a bright horizon over dark ground, as a 256-colour ramp.
Picture PaintChrome(const PictureSpec& spec);
// A white disc fading radially to black, grey palette.
Picture PaintGlow(const PictureSpec& spec);
// The team emblem: a ring around a four-pointed star, transparent around it.
Picture PaintEmblem(const PictureSpec& spec);

}  // namespace bmpgen
