/*
 * Prepares 2D outlines for solid shapes: it measures their turning direction, rounds their corners
 * and cuts them into triangles. Outlines are closed implicitly, the last point joining the first.
 * Ear clipping relies on counter-clockwise order, and the sign of the area tells whether the
 * points must be reversed first.
 */
#include "tools/modelgen/Outline.h"

#include <algorithm>
#include <cmath>

namespace modelgen {

double SignedArea(const Outline& outline) {
  double area = 0;
  for (size_t i = 0; i < outline.size(); ++i) {
    const glm::vec2& a = outline[i];
    const glm::vec2& b = outline[(i + 1) % outline.size()];
    // Shoelace sum, positive for counter-clockwise points. The square (0,0) (1,0) (1,1) (0,1) sums
    // to 2, which gives area 1.
    area += double(a.x) * b.y - double(b.x) * a.y;
  }
  return area / 2;
}

Outline RoundCorners(const Outline& outline, float radius, int segments) {
  if (radius <= 0 || segments < 1 || outline.size() < 3) return outline;
  Outline result;
  const size_t n = outline.size();
  for (size_t i = 0; i < n; ++i) {
    glm::vec2 prev = outline[(i + n - 1) % n], corner = outline[i], next = outline[(i + 1) % n];
    glm::vec2 toPrev = prev - corner, toNext = next - corner;
    float lenPrev = glm::length(toPrev), lenNext = glm::length(toNext);
    if (lenPrev < 1e-6f || lenNext < 1e-6f) {
      result.push_back(corner);
      continue;
    }
    toPrev /= lenPrev;
    toNext /= lenNext;
    float cosAngle = std::clamp(glm::dot(toPrev, toNext), -1.0f, 1.0f);
    float angle = std::acos(cosAngle);  // interior angle between the edges
    // Folded-back and nearly straight corners stay as they are: a tangent near 0 or the bisector
    // of two opposite directions would give no usable arc.
    if (angle < 1e-3f || angle > 3.1405f) {
      result.push_back(corner);
      continue;
    }
    // The arc touches both edges at distance t from the corner; keep it within half of each edge.
    float t = radius / std::tan(angle / 2);
    float limit = 0.5f * std::min(lenPrev, lenNext);
    float r = radius;
    // Shrinking the radius in proportion keeps the arc tangent to both edges. On a square of side
    // 10, radius 8 gives t = 8 but the limit is 5, so r becomes 5.
    if (t > limit) {
      r = radius * limit / t;
      t = limit;
    }
    glm::vec2 start = corner + toPrev * t, end = corner + toNext * t;
    glm::vec2 bisector = glm::normalize(toPrev + toNext);
    glm::vec2 center = corner + bisector * (r / std::sin(angle / 2));
    float a0 = std::atan2(start.y - center.y, start.x - center.x);
    float a1 = std::atan2(end.y - center.y, end.x - center.x);
    // The two angles may lie on either side of atan2's jump at pi; bringing the difference back
    // within half a turn makes the arc take the short way.
    float sweep = a1 - a0;
    while (sweep > 3.14159265f) sweep -= 6.28318531f;
    while (sweep < -3.14159265f) sweep += 6.28318531f;
    for (int s = 0; s <= segments; ++s) {
      float a = a0 + sweep * float(s) / float(segments);
      result.push_back(center + r * glm::vec2(std::cos(a), std::sin(a)));
    }
  }
  return result;
}

namespace {

double Cross(glm::vec2 o, glm::vec2 a, glm::vec2 b) {
  return double(a.x - o.x) * (b.y - o.y) - double(a.y - o.y) * (b.x - o.x);
}

bool InTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
  return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

}  // namespace

std::vector<std::array<int, 3>> Triangulate(const Outline& outline) {
  std::vector<std::array<int, 3>> triangles;
  std::vector<int> open;
  for (int i = 0; i < int(outline.size()); ++i) open.push_back(i);
  // Each pass removes one ear; a polygon that has none left is not simple and is given up.
  while (open.size() > 3) {
    bool clipped = false;
    const size_t n = open.size();
    for (size_t i = 0; i < n && !clipped; ++i) {
      int ia = open[(i + n - 1) % n], ib = open[i], ic = open[(i + 1) % n];
      glm::vec2 a = outline[ia], b = outline[ib], c = outline[ic];
      // Only a left turn can be an ear; reflex and flat corners wait until clipping changes their
      // neighbours.
      if (Cross(a, b, c) <= 1e-9) continue;
      bool empty = true;
      for (int k : open) {
        if (k == ia || k == ib || k == ic) continue;
        glm::vec2 p = outline[k];
        // A point that coincides with a corner must not block the ear. Neighbouring arcs that each
        // use half of an edge can meet in such a pair.
        if (p == a || p == b || p == c) continue;
        if (InTriangle(p, a, b, c)) {
          empty = false;
          break;
        }
      }
      if (!empty) continue;
      triangles.push_back({ia, ib, ic});
      open.erase(open.begin() + long(i));
      clipped = true;
    }
    if (!clipped) {
      // Only collinear points remain: they add no area.
      bool allFlat = true;
      for (size_t i = 0; i < n; ++i)
        if (std::abs(Cross(outline[open[(i + n - 1) % n]], outline[open[i]], outline[open[(i + 1) % n]])) >
            1e-9)
          allFlat = false;
      if (allFlat) return triangles;
      // The empty result signals failure, so ears that were already cut are dropped too.
      return {};
    }
  }
  if (open.size() == 3) triangles.push_back({open[0], open[1], open[2]});
  return triangles;
}

}  // namespace modelgen
