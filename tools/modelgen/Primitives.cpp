/*
 * Builds the solid and flat shapes of a model by computing points in local space and handing them
 * to the builder, which places them and drops triangles without area. Some shapes rest on others:
 * a cylinder is an extruded circle, and raised lettering is made of rounded boxes. Material and
 * smoothing come from the builder's current state, so they must be set beforehand; extrusion caps
 * and chamfers ask for group 0 instead.
 */
#include "tools/modelgen/Primitives.h"

#include <algorithm>
#include <cmath>

namespace modelgen {

namespace {

constexpr float Pi = 3.14159265358979f;

// Coordinates along one axis of a rounded box's face grid, centred on 0: the flat middle and
// steps whose tangent spacing gives even angles over each rounded edge's half on this face.
std::vector<float> GridSteps(float half, float radius, int segments) {
  if (radius <= 0 || segments < 1) return {-half, half};
  std::vector<float> steps;
  // With half 5, radius 1 and 2 segments, inner is 4 and the steps are -5, -4.414, -4, 4, 4.414,
  // 5, since tan(22.5 degrees) is 0.414.
  float inner = half - radius;
  for (int k = segments; k >= 0; --k)
    steps.push_back(-inner - radius * std::tan(Pi / 4 * float(k) / float(segments)));
  for (int k = 0; k <= segments; ++k)
    steps.push_back(inner + radius * std::tan(Pi / 4 * float(k) / float(segments)));
  return steps;
}

}  // namespace

void AddRoundedBox(MeshBuilder& b, glm::vec3 min, glm::vec3 max, float radius, int segments) {
  glm::vec3 lo = glm::min(min, max), hi = glm::max(min, max);
  glm::vec3 half = (hi - lo) * 0.5f, center = (hi + lo) * 0.5f;
  // A radius beyond the shortest half side would make inner negative. At exactly that size the
  // flat middle shrinks to nothing and its triangles are skipped by the builder.
  radius = std::clamp(radius, 0.0f, std::min({half.x, half.y, half.z}));
  glm::vec3 inner = half - glm::vec3(radius);
  std::vector<float> steps[3];
  for (int a = 0; a < 3; ++a) steps[a] = GridSteps(half[a], radius, segments);
  for (int axis = 0; axis < 3; ++axis) {
    for (int sign = -1; sign <= 1; sign += 2) {
      int u = (axis + 1) % 3, v = (axis + 2) % 3;
      glm::vec3 facing(0);
      facing[axis] = float(sign);
      const auto &su = steps[u], &sv = steps[v];
      std::vector<uint32_t> index(su.size() * sv.size());
      for (size_t j = 0; j < sv.size(); ++j) {
        for (size_t i = 0; i < su.size(); ++i) {
          glm::vec3 p(0);
          p[axis] = float(sign) * half[axis];
          p[u] = su[i];
          p[v] = sv[j];
          // Each grid point on the sharp box is pulled onto the rounded one: take the nearest
          // point of the inner core, then go out from it by the radius. With half 5 and radius 1,
          // (5, 5, 0) has core (4, 4, 0) and lands at about (4.707, 4.707, 0). Two faces start
          // from the same points along their common edge, so their borders meet without a gap.
          glm::vec3 core = glm::clamp(p, -inner, inner);
          glm::vec3 out = p - core;
          // At radius 0 the core equals the point itself, and normalizing the zero difference must
          // be avoided.
          glm::vec3 pos = glm::length(out) > 1e-6f ? core + radius * glm::normalize(out) : p;
          glm::vec2 uv((su[i] + half[u]) / (2 * half[u]), (sv[j] + half[v]) / (2 * half[v]));
          index[j * su.size() + i] = b.AddVertex(center + pos, uv);
        }
      }
      for (size_t j = 0; j + 1 < sv.size(); ++j) {
        for (size_t i = 0; i + 1 < su.size(); ++i) {
          uint32_t q0 = index[j * su.size() + i], q1 = index[j * su.size() + i + 1];
          uint32_t q2 = index[(j + 1) * su.size() + i + 1], q3 = index[(j + 1) * su.size() + i];
          // u x v is +axis, so the grid's order faces outward on the positive side.
          if (sign > 0) {
            b.AddTriangle(q0, q1, q2);
            b.AddTriangle(q0, q2, q3);
          } else {
            b.AddTriangle(q0, q2, q1);
            b.AddTriangle(q0, q3, q2);
          }
        }
      }
    }
  }
}

namespace {

// The cyclic choice of axes keeps orientation: a counter-clockwise outline, once lifted, has its
// normal along the positive axis. The winding of walls and caps depends on this.
glm::vec3 Lift(glm::vec2 p, int axis, float along) {
  glm::vec3 r(0);
  r[(axis + 1) % 3] = p.x;
  r[(axis + 2) % 3] = p.y;
  r[axis] = along;
  return r;
}

}  // namespace

namespace {

// The outline moved inwards by d: each corner along the bisector of its edges' inward normals,
// far enough that both edges move by d (capped at sharp corners).
Outline Inset(const Outline& outline, float d) {
  const size_t n = outline.size();
  Outline result(n);
  auto inward = [](glm::vec2 from, glm::vec2 to) {
    glm::vec2 e = to - from;
    float len = glm::length(e);
    // The left-hand normal of an edge points inside only for a counter-clockwise outline.
    return len > 1e-6f ? glm::vec2(-e.y, e.x) / len : glm::vec2(0);
  };
  for (size_t i = 0; i < n; ++i) {
    glm::vec2 p = outline[i];
    glm::vec2 a = inward(outline[(i + n - 1) % n], p), c = inward(p, outline[(i + 1) % n]);
    glm::vec2 m = a + c;
    float len = glm::length(m);
    m = len > 1e-6f ? m / len : c;
    // The dot product is the share of the shift that counts towards each edge. At a square corner
    // it is 0.707, so d = 1 moves the point 1.414 along the diagonal, which is 1 away from both
    // edges. The floor of 0.35 limits the shift to about 2.86 d.
    result[i] = p + m * (d / std::max(glm::dot(m, c), 0.35f));
  }
  return result;
}

}  // namespace

void AddExtrusion(MeshBuilder& b, const Outline& input, int axis, float from, float to, float bevel) {
  if (input.size() < 3) return;
  Outline outline = input;
  // The winding of walls and caps and the direction of Inset assume counter-clockwise order, so a
  // clockwise outline is turned round first.
  if (SignedArea(outline) < 0) std::reverse(outline.begin(), outline.end());
  float lo = std::min(from, to), hi = std::max(from, to);
  // Two chamfers can use up at most the whole thickness; at that limit the wall between them has
  // no height and the builder skips it.
  bevel = std::clamp(bevel, 0.0f, (hi - lo) / 2);
  // Walls, with the part's smoothing; u runs along the outline, v along the axis.
  float perimeter = 0;
  for (size_t i = 0; i < outline.size(); ++i)
    perimeter += glm::length(outline[(i + 1) % outline.size()] - outline[i]);
  // Joins two outlines with equal point counts by one quad an edge, facing outward as long as low
  // lies below high on the axis. Lengths are measured on the full outline even for chamfers, so
  // their u matches that of the walls.
  auto band = [&](const Outline& low, float lowAt, const Outline& high, float highAt, bool ownGroups) {
    float walked = 0;
    for (size_t i = 0; i < low.size(); ++i) {
      size_t j = (i + 1) % low.size();
      float u0 = perimeter > 0 ? walked / perimeter : 0;
      walked += glm::length(outline[j] - outline[i]);
      float u1 = perimeter > 0 ? walked / perimeter : 0;
      uint32_t a = b.AddVertex(Lift(low[i], axis, lowAt), {u0, 0}),
               c = b.AddVertex(Lift(low[j], axis, lowAt), {u1, 0});
      uint32_t d = b.AddVertex(Lift(high[j], axis, highAt), {u1, 1}),
               e = b.AddVertex(Lift(high[i], axis, highAt), {u0, 1});
      if (ownGroups) {
        b.AddTriangle(a, c, d, 0);
        b.AddTriangle(a, d, e, 0);
      } else {
        b.AddTriangle(a, c, d);
        b.AddTriangle(a, d, e);
      }
    }
  };
  band(outline, lo + bevel, outline, hi - bevel, false);
  Outline face = outline;
  if (bevel > 0) {
    // Chamfers from the walls to the smaller caps, crisp like the caps.
    face = Inset(outline, bevel);
    band(outline, hi - bevel, face, hi, true);
    band(face, lo, outline, lo + bevel, true);
  }
  // Caps are crisp whatever the walls are.
  auto triangles = Triangulate(face);
  // The triangles of the full outline fit the inset face as well, because Inset keeps the number
  // and order of points and the triples are only indices.
  if (triangles.empty()) triangles = Triangulate(outline);
  glm::vec2 lo2 = face[0], hi2 = face[0];
  for (glm::vec2 p : face) lo2 = glm::min(lo2, p), hi2 = glm::max(hi2, p);
  // The floor avoids a division by zero when the face has no extent in one direction.
  glm::vec2 span = glm::max(hi2 - lo2, glm::vec2(1e-6f));
  for (int cap = 0; cap < 2; ++cap) {
    float along = cap ? hi : lo;
    std::vector<uint32_t> index;
    for (glm::vec2 p : face) index.push_back(b.AddVertex(Lift(p, axis, along), (p - lo2) / span));
    for (const auto& t : triangles) {
      // The upper cap keeps the counter-clockwise order and faces along the axis; the lower one
      // swaps two corners to face the other way.
      if (cap)
        b.AddTriangle(index[size_t(t[0])], index[size_t(t[1])], index[size_t(t[2])], 0);
      else
        b.AddTriangle(index[size_t(t[0])], index[size_t(t[2])], index[size_t(t[1])], 0);
    }
  }
}

void AddCylinder(MeshBuilder& b, glm::vec3 center, int axis, float radius, float length, int segments) {
  Outline circle;
  segments = std::max(segments, 3);
  glm::vec3 offset = center;
  for (int i = 0; i < segments; ++i) {
    float a = 2 * Pi * float(i) / float(segments);
    // The centre's two coordinates across the axis go into the outline itself, in the same cyclic
    // order that Lift uses; the one along the axis goes into the extrusion's range.
    circle.push_back(glm::vec2(offset[(axis + 1) % 3], offset[(axis + 2) % 3]) +
                     radius * glm::vec2(std::cos(a), std::sin(a)));
  }
  AddExtrusion(b, circle, axis, center[axis] - length / 2, center[axis] + length / 2);
}

void AddTorus(MeshBuilder& b, glm::vec3 center, float major, float minor, int segments, int sides) {
  segments = std::max(segments, 3);
  sides = std::max(sides, 3);
  std::vector<uint32_t> index;
  // Both loops include the end value, so the first ring and the first side are repeated at the
  // seam with texture coordinate 1 instead of 0. That is why a ring takes sides + 1 entries in the
  // index.
  for (int i = 0; i <= segments; ++i) {
    float a = 2 * Pi * float(i) / float(segments);
    glm::vec3 ring(std::cos(a), std::sin(a), 0);
    for (int j = 0; j <= sides; ++j) {
      float c = 2 * Pi * float(j) / float(sides);
      glm::vec3 p = center + ring * (major + minor * std::cos(c)) + glm::vec3(0, 0, minor * std::sin(c));
      index.push_back(b.AddVertex(p, {float(i) / float(segments), float(j) / float(sides)}));
    }
  }
  auto at = [&](int i, int j) { return index[size_t(i * (sides + 1) + j)]; };
  for (int i = 0; i < segments; ++i) {
    for (int j = 0; j < sides; ++j) {
      b.AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
      b.AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
    }
  }
}

void AddDecal(MeshBuilder& b, glm::vec3 center, glm::vec2 size) {
  glm::vec3 h(size.x / 2, size.y / 2, 0);
  b.AddQuadFacing({center + glm::vec3(-h.x, -h.y, 0), center + glm::vec3(h.x, -h.y, 0),
                   center + glm::vec3(h.x, h.y, 0), center + glm::vec3(-h.x, h.y, 0)},
                  {0, 0, 1});
}

void AddKeyCap(MeshBuilder& b, glm::vec3 base, glm::vec2 size, float height, float taper) {
  // A taper larger than half the cap would turn the top inside out, so its half size stays at
  // least 0.1. A size of 18 with taper 2 gives a top 14 wide.
  glm::vec2 h = size / 2.0f, t = glm::max(h - glm::vec2(taper), glm::vec2(0.1f));
  glm::vec3 lo[4] = {base + glm::vec3(-h.x, -h.y, 0), base + glm::vec3(h.x, -h.y, 0),
                     base + glm::vec3(h.x, h.y, 0), base + glm::vec3(-h.x, h.y, 0)};
  glm::vec3 up[4] = {base + glm::vec3(-t.x, -t.y, height), base + glm::vec3(t.x, -t.y, height),
                     base + glm::vec3(t.x, t.y, height), base + glm::vec3(-t.x, t.y, height)};
  b.AddQuadFacing({up[0], up[1], up[2], up[3]}, {0, 0, 1});
  // In step with the corner order: the side from corner 0 to 1 looks to -Y, the next to +X. The
  // sides lean, but only the sign against the facing matters for the winding.
  const glm::vec3 facings[4] = {{0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
  for (int s = 0; s < 4; ++s) {
    int n = (s + 1) % 4;
    b.AddQuadFacing({lo[s], lo[n], up[n], up[s]}, facings[s]);
  }
}

int PixelTextWidth(const Glyphs& glyphs, const std::u32string& text) {
  int width = 0;
  for (char32_t c : text) {
    const Glyph* g = glyphs.Find(c);
    // An unknown character counts as 3 pixels plus the gap, the same 4 that AddPixelText advances,
    // or centring would be off. Two glyphs 5 wide give 6 + 6 - 1 = 11; empty text gives 0.
    width += (g ? g->Width : 3) + 1;
  }
  return std::max(width - 1, 0);
}

void AddPixelText(MeshBuilder& b, const Glyphs& glyphs, const std::u32string& text, glm::vec3 origin,
                  float pixel, float depth, float bevel, bool centred) {
  float x = origin.x - (centred ? PixelTextWidth(glyphs, text) * pixel / 2 : 0);
  const int rows = glyphs.Height();
  for (char32_t c : text) {
    const Glyph* g = glyphs.Find(c);
    if (!g) {
      x += 4 * pixel;  // unknown characters keep their place as a blank
      continue;
    }
    // A run of lit pixels in a row; flat lettering stretches it down over the rows below that
    // have the same run (a stroke of a key legend is one quad, not one a row).
    auto sameRun = [&](int row, int start, int end) {
      // The pixels just beside the run must be dark or outside the glyph, since a wider run in
      // that row is a different one and gets its own quad.
      if (row >= rows || (start > 0 && g->Lit(start - 1, row)) || (end < g->Width && g->Lit(end, row)))
        return false;
      for (int col = start; col < end; ++col)
        if (!g->Lit(col, row)) return false;
      return true;
    };
    for (int row = 0; row < rows; ++row) {
      for (int col = 0; col < g->Width;) {
        if (!g->Lit(col, row)) {
          ++col;
          continue;
        }
        int start = col;
        while (col < g->Width && g->Lit(col, row)) ++col;
        int last = row;
        if (depth <= 0) {
          // An equal run in the row above has already been stretched over this one; drawing it
          // again would put two quads in the same place.
          if (row > 0 && sameRun(row - 1, start, col)) continue;  // drawn with the run above
          while (sameRun(last + 1, start, col)) ++last;
        }
        // Row 0 is the top, so y counts from the bottom. With 7 rows, a run from row 0 down to row
        // 2 reaches from 4 to 7 pixels above the origin.
        const float y0 = origin.y + float(rows - 1 - last) * pixel, y1 = origin.y + float(rows - row) * pixel;
        glm::vec3 lo(x + float(start) * pixel, y0, origin.z),
            hi(x + float(col) * pixel, y1, origin.z + depth);
        if (depth > 0)
          AddRoundedBox(b, lo, hi, bevel, 1);
        else
          b.AddQuadFacing({lo, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}}, {0, 0, 1});
      }
    }
    x += float(g->Width + 1) * pixel;
  }
}

}  // namespace modelgen
