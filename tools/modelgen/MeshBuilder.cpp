/*
 * Collects vertices and triangles in the target model, placing vertices by the top of a transform
 * stack as they are added. Material and default smoothing bits are taken from the current state,
 * so both must be set before the triangles they are meant for.
 */
#include "tools/modelgen/MeshBuilder.h"

#include <utility>

namespace modelgen {

void MeshBuilder::PushTransform(const glm::mat4& local) {
  Stack.push_back(Stack.back() * local);
}

void MeshBuilder::PopTransform() {
  // The bottom identity stays, so Stack.back() is valid even after a surplus pop.
  if (Stack.size() > 1) Stack.pop_back();
}

void MeshBuilder::BeginPart(bool smooth) {
  // The bit wraps round: part 17 gets bit 0 again, like part 1. Flat parts advance the count too.
  CurrentGroups = smooth ? 1u << (PartCount % 16) : 0u;  // the high bits are for flat faces
  ++PartCount;
}

uint32_t MeshBuilder::AddVertex(glm::vec3 local, glm::vec2 uv) {
  glm::vec4 world = Stack.back() * glm::vec4(local, 1.0f);
  Target.Vertices.push_back({glm::vec3(world), uv});
  return static_cast<uint32_t>(Target.Vertices.size() - 1);
}

void MeshBuilder::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
  AddTriangle(a, b, c, CurrentGroups);
}

void MeshBuilder::AddTriangle(uint32_t a, uint32_t b, uint32_t c, uint32_t groups) {
  const auto& v = Target.Vertices;
  glm::vec3 n = glm::cross(v[b].Position - v[a].Position, v[c].Position - v[a].Position);
  if (glm::dot(n, n) < 1e-10f) return;
  if (glm::determinant(glm::mat3(Stack.back())) < 0) std::swap(b, c);  // a mirroring placement
  Target.Triangles.push_back({a, b, c, CurrentMaterial, groups});
}

void MeshBuilder::AddQuadFacing(const glm::vec3 (&p)[4], glm::vec3 facing, const glm::vec2 (&uv)[4]) {
  uint32_t i[4];
  for (int k = 0; k < 4; ++k) i[k] = AddVertex(p[k], uv[k]);
  // Both halves add to the normal, so a quad with one collapsed half still gets a direction. The
  // test runs in local space; AddTriangle deals with mirroring.
  glm::vec3 n = glm::cross(p[1] - p[0], p[2] - p[0]) + glm::cross(p[2] - p[0], p[3] - p[0]);
  if (glm::dot(n, facing) >= 0) {
    AddTriangle(i[0], i[1], i[2]);
    AddTriangle(i[0], i[2], i[3]);
  } else {
    AddTriangle(i[0], i[2], i[1]);
    AddTriangle(i[0], i[3], i[2]);
  }
}

void MeshBuilder::AddQuadFacing(const glm::vec3 (&p)[4], glm::vec3 facing) {
  AddQuadFacing(p, facing, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
}

}  // namespace modelgen
