/*
 * Paints pictures pixel by pixel from a PictureSpec. The badge and the emblem go through
 * Supersampled, which averages 16 samples into an Rgba for Pixels; the chrome map and the glow
 * fill a 256-entry Palette and store one index per pixel in Indices. Colours come from the spec's
 * named lists, and a needed list that is missing or too short ends the painting with an exception.
 */
#include "tools/bmpgen/Painters.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace bmpgen {

namespace {

constexpr float Pi = 3.14159265358979f;

glm::vec3 Colour(const PictureSpec& spec, const std::string& name, size_t index) {
  auto it = spec.Colours.find(name);
  if (it == spec.Colours.end() || it->second.size() <= index)
    throw std::invalid_argument(spec.Kind + " needs the colour list '" + name + "' with at least " +
                                std::to_string(index + 1) + " colours");
  return it->second[index];
}

uint8_t Byte(float v) {
  return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

Rgba ToRgba(glm::vec3 c, float alpha = 1.0f) {
  return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(alpha)};
}

// Four by four samples a pixel; sample returns a colour and a coverage.
template <typename Sample>
Rgba Supersampled(int x, int y, Sample sample) {
  glm::vec3 sum(0);
  float cover = 0;
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 4; ++i) {
      glm::vec4 s = sample(float(x) + (float(i) + 0.5f) / 4, float(y) + (float(j) + 0.5f) / 4);
      // Weighting by coverage keeps uncovered samples from darkening an edge: with 8 of 16 samples
      // opaque red, sum / cover is still pure red and alpha becomes 8 / 16, stored as 128.
      sum += glm::vec3(s) * s.a;
      cover += s.a;
    }
  }
  return cover > 0 ? ToRgba(sum / cover, cover / 16) : Rgba{0, 0, 0, 0};
}

}  // namespace

Picture PaintBadge(const PictureSpec& spec, const modelgen::Glyphs& glyphs) {
  Picture pic;
  const int w = spec.Width, h = spec.Height;
  glm::vec3 top = Colour(spec, "metal", 0), bottom = Colour(spec, "metal", 1), ink = Colour(spec, "ink", 0);
  const auto& bands = spec.Colours.at("bands");
  if (bands.empty()) throw std::invalid_argument("badge needs at least one colour in 'bands'");
  // Lettering: the largest whole pixel size that fits the height with a margin.
  std::u32string text = modelgen::DecodeUtf8(spec.Text);
  int textWidth = 0;
  for (char32_t c : text) {
    const modelgen::Glyph* g = glyphs.Find(c);
    // A character without a glyph counts as 3 columns plus 1 of spacing, the same 4 the drawing
    // loop below skips; the two must stay equal or the fit is wrong.
    textWidth += (g ? g->Width : 3) + 1;
  }
  // Lettering may use the height less 10 pixels and half the width: with h = 64, w = 256, glyphs 7
  // high and text 30 columns wide, min(54 / 7, 128 / 30) gives 4. The inner max calls avoid
  // dividing by zero on empty text; the outer one keeps at least 1, so long text can overrun the
  // picture and is clipped below.
  int scale =
      std::max(1, std::min((h - 10) / std::max(glyphs.Height(), 1), (w / 2) / std::max(textWidth, 1)));
  int textLeft = h / 3, textTop = (h - glyphs.Height() * scale) / 2;
  std::vector<bool> lit(size_t(w * h), false);
  int penX = textLeft;
  for (char32_t c : text) {
    const modelgen::Glyph* g = glyphs.Find(c);
    if (!g) {
      penX += 4 * scale;
      continue;
    }
    for (int row = 0; row < glyphs.Height(); ++row)
      for (int col = 0; col < g->Width; ++col)
        if (g->Lit(col, row))
          for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx) {
              int x = penX + col * scale + dx, y = textTop + row * scale + dy;
              if (x >= 0 && x < w && y >= 0 && y < h) lit[size_t(y * w + x)] = true;
            }
    penX += (g->Width + 1) * scale;
  }
  const float bandWidth = float(h) / 3.5f;
  const float bandsRight = float(w) - float(h) * 0.6f;
  const float bandsLeft = bandsRight - bandWidth * float(bands.size());
  pic.Pixels.resize(size_t(w * h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      pic.Pixels[size_t(y * w + x)] = Supersampled(x, y, [&](float fx, float fy) {
        float t = fy / float(h);
        glm::vec3 c = glm::mix(top, bottom, t);
        c *= 0.96f + 0.04f * std::sin(fx * 1.7f + std::sin(fy * 0.9f) * 2.0f);  // brushed grain
        // Bands slant forward by 45 degrees.
        float along = fx - (float(h) - fy) * 0.8f;
        if (along >= bandsLeft && along < bandsRight) c = bands[size_t((along - bandsLeft) / bandWidth)];
        // Samples stay inside their pixel, so truncation finds that pixel's mask entry and letters
        // keep hard edges. Ink follows the bands to lie over them, and the rim then darkens both.
        if (lit[size_t(int(fy) * w + int(fx))]) c = ink;
        // A thin dark rim.
        if (fx < 1.5f || fy < 1.5f || fx > float(w) - 1.5f || fy > float(h) - 1.5f) c *= 0.45f;
        return glm::vec4(c, 1.0f);
      });
    }
  }
  return pic;
}

Picture PaintChrome(const PictureSpec& spec) {
  Picture pic;
  glm::vec3 zenith = Colour(spec, "sky", 0), skyLow = Colour(spec, "sky", 1);
  glm::vec3 groundHigh = Colour(spec, "ground", 0), nadir = Colour(spec, "ground", 1);
  // Palette: a ramp from zenith through a white horizon to the nadir; index 128 is the horizon.
  for (int i = 0; i < 256; ++i) {
    float t = float(i) / 255.0f;
    glm::vec3 c;
    if (t < 0.5f) {
      float s = t / 0.5f;
      c = glm::mix(zenith, skyLow, std::pow(s, 1.5f));
      c = glm::mix(c, glm::vec3(1), std::pow(s, 12.0f));
    } else {
      float s = (t - 0.5f) / 0.5f;
      // The ground colour has fully replaced white after a sixth of this half, from index 149 on,
      // while the nadir is blended in over the whole half.
      c = glm::mix(glm::vec3(1), groundHigh, std::min(1.0f, s * 6));
      c = glm::mix(c, nadir, std::pow(s, 0.7f));
    }
    pic.Palette[size_t(i)] = ToRgba(c);
  }
  const int w = spec.Width, h = spec.Height;
  pic.Indices.resize(size_t(w * h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      float u = (float(x) + 0.5f) / float(w), v = (float(y) + 0.5f) / float(h);
      // A gently rolling horizon and soft streaks give the reflection some life.
      float t = v + 0.05f * std::sin(u * 2 * Pi * 2) + 0.015f * std::sin(u * 2 * Pi * 7 + v * 9);
      // The waves can push t up to 0.065 past either end, so it is clamped before it becomes an
      // index; t = 0.5 lands on 128, the horizon entry.
      pic.Indices[size_t(y * w + x)] = uint8_t(std::clamp(t, 0.0f, 1.0f) * 255.0f + 0.5f);
    }
  }
  return pic;
}

Picture PaintGlow(const PictureSpec& spec) {
  Picture pic;
  for (int i = 0; i < 256; ++i) pic.Palette[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i), 255};
  const int w = spec.Width, h = spec.Height;
  const float radius = float(std::min(w, h)) / 2;
  pic.Indices.resize(size_t(w * h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      float r =
          glm::length(glm::vec2(float(x) + 0.5f - float(w) / 2, float(y) + 0.5f - float(h) / 2)) / radius;
      // A full-white core that falls off smoothly to black at the rim.
      float a = std::clamp((1.0f - r) / 0.8f, 0.0f, 1.0f);
      // Smooths both ends of the ramp. Up to r = 0.2 the index is 255, r = 0.6 gives a = 0.5 and
      // an index of about 128, and from r = 1 outwards, corners included, it is 0.
      a = a * a * (3 - 2 * a);
      pic.Indices[size_t(y * w + x)] = Byte(a);
    }
  }
  return pic;
}

Picture PaintEmblem(const PictureSpec& spec) {
  Picture pic;
  glm::vec3 ringLight = Colour(spec, "ring", 0), ringDark = Colour(spec, "ring", 1);
  glm::vec3 starCore = Colour(spec, "star", 0), starTip = Colour(spec, "star", 1);
  const int w = spec.Width, h = spec.Height;
  const float size = float(std::min(w, h));
  const glm::vec2 centre(float(w) / 2, float(h) / 2);
  const float ringRadius = size * 0.40f, ringHalf = size * 0.065f;
  // The ring's inner edge lies at 0.40 - 0.065 = 0.335 of the size and the star's tips reach 0.34,
  // so they overlap slightly; the ring is tested first and covers the tips.
  const float starOuter = size * 0.34f, starInner = size * 0.085f;
  pic.Pixels.resize(size_t(w * h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      pic.Pixels[size_t(y * w + x)] = Supersampled(x, y, [&](float fx, float fy) {
        glm::vec2 p = glm::vec2(fx, fy) - centre;
        float r = glm::length(p);
        float angle = std::atan2(p.y, p.x);
        float ringDistance = std::abs(r - ringRadius);
        if (ringDistance < ringHalf) {
          // Lit from the upper left, with a highlight along the tube.
          float shade = 0.5f - 0.5f * (p.x + p.y) / (r + 1e-3f) * 0.7f;
          float tube = 1.0f - ringDistance / ringHalf;
          return glm::vec4(glm::mix(ringDark, ringLight, std::clamp(shade * 0.6f + tube * 0.6f, 0.0f, 1.0f)),
                           1.0f);
        }
        // Four points: the star's edge radius swings between inner and outer with the angle.
        float a = std::fmod(std::abs(angle) + Pi / 4, Pi / 2) - Pi / 4;  // -45..45 degrees from a point
        // Here a is 0 at a point and 45 degrees midway between two. The power below 1 pulls the
        // edge in quickly, which makes slim points: at 22.5 degrees it is already 73 percent of
        // the way to the inner radius.
        float edge = glm::mix(starOuter, starInner, std::pow(std::abs(a) / (Pi / 4), 0.45f));
        if (r < edge) return glm::vec4(glm::mix(starCore, starTip, r / starOuter), 1.0f);
        return glm::vec4(0.0f);
      });
    }
  }
  return pic;
}

}  // namespace bmpgen
