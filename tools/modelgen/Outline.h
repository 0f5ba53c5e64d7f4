// 2D outlines: rounding of corners and triangulation of simple polygons (ear clipping).
#pragma once

#include <array>
#include <vector>

#include <glm/glm.hpp>

namespace modelgen {

using Outline = std::vector<glm::vec2>;

double SignedArea(const Outline& outline);
// Replaces every corner by an arc of the given radius (less where the edges are too short).
Outline RoundCorners(const Outline& outline, float radius, int segments);
// Triangles of a counter-clockwise simple polygon, as index triples; empty if it is not simple
// enough to be clipped.
std::vector<std::array<int, 3>> Triangulate(const Outline& outline);

}  // namespace modelgen
