// The generated models as the show places them: raw mesh vertices (Z up, millimetres) taken
// through the object's scale, direction/up turn and position into scene coordinates.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace showmodels {

struct PlacedModel {
  std::vector<glm::vec3> Triangles;  // three corners per triangle, in scene coordinates
  glm::vec3 Min{1e30f}, Max{-1e30f};
};

// scale 0.01, direction (0, 1, 0), up (0, 0, -1): model (x, y, z) -> position + 0.01 (x, z, -y).
glm::vec3 ToScene(glm::vec3 model, glm::vec3 position);

// Loads the file with assimp and places its mesh vertices; fails the calling test when it
// cannot be read.
PlacedModel LoadPlaced(const std::string& file, glm::vec3 position);

// Nearest distance from a point to any triangle.
float DistanceToSurface(const PlacedModel& model, glm::vec3 point);
// Where the segment from `from` to `to` first crosses a triangle, as a fraction of its length
// (0 excluded, 1 included), or a negative number when it crosses none.
float FirstHit(const PlacedModel& model, glm::vec3 from, glm::vec3 to);

}  // namespace showmodels
