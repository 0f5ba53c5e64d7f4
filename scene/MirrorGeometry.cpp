/*
 * Turns a mirror's world matrix into planes and a reflection matrix, keeping no state between
 * calls. The dot product of a plane with a point whose w is 1 gives a signed distance, which the
 * visibility test checks for the front and four edges.
 */
#include "scene/MirrorGeometry.h"

#include <algorithm>

namespace scene {

glm::vec4 MirrorPlane(const glm::mat4& world) {
  const glm::vec3 n = glm::normalize(glm::vec3(world[2]));
  return {n, -glm::dot(n, glm::vec3(world[3]))};
}

void MirrorSides(const glm::mat4& world, float width, float height, glm::vec4 (&sides)[4]) {
  const glm::vec3 centre(world[3]);
  const glm::vec3 halves[2] = {glm::vec3(world[0]) * (width / 2), glm::vec3(world[1]) * (height / 2)};
  for (int i = 0; i < 2; ++i) {
    const float half = glm::length(halves[i]);
    const glm::vec3 u = halves[i] / std::max(half, 1e-12f);
    const float c = glm::dot(u, centre);
    // Each pair bounds the distance along u between c - half and c + half: 1 to 5 when c = 3 and
    // half = 2.
    sides[2 * i] = glm::vec4(-u, c + half);
    sides[2 * i + 1] = glm::vec4(u, half - c);
  }
}

glm::mat4 ReflectionIn(const glm::vec4& plane) {
  const glm::vec3 n(plane);
  const float d = plane.w;
  glm::mat4 reflect(1);
  reflect[0] = glm::vec4(1 - 2 * n.x * n.x, -2 * n.x * n.y, -2 * n.x * n.z, 0);
  reflect[1] = glm::vec4(-2 * n.y * n.x, 1 - 2 * n.y * n.y, -2 * n.y * n.z, 0);
  reflect[2] = glm::vec4(-2 * n.z * n.x, -2 * n.z * n.y, 1 - 2 * n.z * n.z, 0);
  // Together the columns compute p - 2(n.p + d)n: for n = (0, 1, 0) and d = -2, y = 5 goes to -1.
  reflect[3] = glm::vec4(-2 * d * n, 1);
  return reflect;
}

bool SeesReflectionOnlyThroughMirror(const glm::mat4& world, float width, float height,
                                     const glm::vec3& eye) {
  if (glm::dot(MirrorPlane(world), glm::vec4(eye, 1)) <= 0) return false;
  glm::vec4 sides[4];
  MirrorSides(world, width, height, sides);
  for (const glm::vec4& side : sides)
    if (glm::dot(side, glm::vec4(eye, 1)) <= 0) return false;
  return true;
}

}  // namespace scene
