// Unit primitives; the renderer scales them to each object's size.
#include <algorithm>
#include <cmath>

#include "scene/MeshData.h"

namespace scene {

namespace {

// right and up are half edges, and their cross product must point out of the solid: it gives the
// normal, and the corners then run counter-clockwise seen from outside, as back-face culling
// expects.
void AddFace(MeshData& mesh, glm::vec3 centre, glm::vec3 right, glm::vec3 up) {
  uint32_t base = static_cast<uint32_t>(mesh.Vertices.size());
  glm::vec3 normal = glm::normalize(glm::cross(right, up));
  mesh.Vertices.push_back({centre - right - up, normal, {0, 0}});
  mesh.Vertices.push_back({centre + right - up, normal, {1, 0}});
  mesh.Vertices.push_back({centre + right + up, normal, {1, 1}});
  mesh.Vertices.push_back({centre - right + up, normal, {0, 1}});
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.Indices.push_back(base + i);
}

}  // namespace

MeshData MakeQuad(int divisions) {
  MeshData mesh;
  // Zero or negative divisions count as one, which also keeps the divisions by n valid.
  const int n = std::max(1, divisions);
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      glm::vec2 uv(static_cast<float>(i) / n, static_cast<float>(j) / n);
      mesh.Vertices.push_back({{uv.x - 0.5f, uv.y - 0.5f, 0}, {0, 0, 1}, uv});
    }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      // A row holds n + 1 vertices, so b lies directly above a: with n = 2, square (1, 1) has a =
      // 4 and b = 7, giving triangles 4 5 8 and 4 8 7.
      uint32_t a = j * (n + 1) + i, b = a + n + 1;
      for (uint32_t k : {a, a + 1, b + 1, a, b + 1, b}) mesh.Indices.push_back(k);
    }
  return mesh;
}

MeshData MakeCube() {
  MeshData mesh;
  const float h = 0.5f;
  AddFace(mesh, {0, 0, h}, {h, 0, 0}, {0, h, 0});    // front
  AddFace(mesh, {0, 0, -h}, {-h, 0, 0}, {0, h, 0});  // back
  AddFace(mesh, {h, 0, 0}, {0, 0, -h}, {0, h, 0});   // right
  AddFace(mesh, {-h, 0, 0}, {0, 0, h}, {0, h, 0});   // left
  AddFace(mesh, {0, h, 0}, {h, 0, 0}, {0, 0, -h});   // top
  AddFace(mesh, {0, -h, 0}, {h, 0, 0}, {0, 0, h});   // bottom
  return mesh;
}

// Both counts must be at least 1, as they are divisors. Each ring repeats its first position at
// the end with u = 1 instead of 0, so a texture closes at the seam without running backwards.
MeshData MakeSphere(int slices, int stacks) {
  MeshData mesh;
  const float pi = 3.14159265f;
  for (int j = 0; j <= stacks; ++j) {
    float theta = pi * static_cast<float>(j) / static_cast<float>(stacks);
    for (int i = 0; i <= slices; ++i) {
      float phi = 2 * pi * static_cast<float>(i) / static_cast<float>(slices);
      glm::vec3 n(std::sin(theta) * std::sin(phi), std::cos(theta), std::sin(theta) * std::cos(phi));
      // With radius 1 the position is its own normal.
      mesh.Vertices.push_back({n, n, {static_cast<float>(i) / slices, 1 - static_cast<float>(j) / stacks}});
    }
  }
  for (int j = 0; j < stacks; ++j)
    for (int i = 0; i < slices; ++i) {
      uint32_t a = j * (slices + 1) + i, b = a + slices + 1;
      // In the first and last stack, one triangle of each pair collapses at the pole.
      for (uint32_t k : {a, b, a + 1, a + 1, b, b + 1}) mesh.Indices.push_back(k);
    }
  return mesh;
}

std::string FontFile(bool bold) {
  return bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
              : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

}  // namespace scene
