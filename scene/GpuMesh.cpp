/*
 * Turns mesh data into vertex and index buffers on the GPU and measures it on the way. A model's
 * mesh is first converted by FromMeshObject into interleaved vertices, which Upload copies into
 * buffers under a new vertex array. Upload then derives the bounding box, centre and radius, and
 * notes whether the triangles all face one way. A current GL context is needed for everything but
 * the conversion and the measuring.
 */
#include "scene/GpuMesh.h"

#include <algorithm>
#include <cstddef>

#include "scene/GLObjects.h"

namespace scene {

namespace {

// Whether all the triangles face one way, and which.
void FindOneSided(const MeshData& data, GpuMesh& m) {
  // An index past the vertices ends the test before any vertex is read through it.
  for (uint32_t index : data.Indices)
    if (index >= data.Vertices.size()) return;
  glm::vec3 first(0);
  for (size_t i = 0; i + 2 < data.Indices.size(); i += 3) {
    const glm::vec3 a = data.Vertices[data.Indices[i]].Position,
                    b = data.Vertices[data.Indices[i + 1]].Position,
                    c = data.Vertices[data.Indices[i + 2]].Position;
    const glm::vec3 n = glm::cross(b - a, c - a);
    const float length = glm::length(n);
    if (length < 1e-12f) continue;  // no area: faces nowhere
    // The first triangle with an area sets the direction; a later one may differ by no more than
    // about 0.8 degrees.
    if (first == glm::vec3(0))
      first = n / length;
    else if (glm::dot(first, n / length) < 0.9999f)
      return;
  }
  // Also covers an empty index list, so Indices[0] exists below.
  if (first == glm::vec3(0)) return;
  m.OneSided = true;
  m.Facing = first;
  // Smallest distance along Facing over the vertices in use, for triangles that lie on several
  // parallel planes.
  m.LowestPlane = glm::dot(first, data.Vertices[data.Indices[0]].Position);
  for (uint32_t index : data.Indices)
    m.LowestPlane = std::min(m.LowestPlane, glm::dot(first, data.Vertices[index].Position));
}

}  // namespace

// The pointers are recorded in the bound vertex array and refer to the buffer bound to
// GL_ARRAY_BUFFER, so both must be bound before the call.
void SetupAttributes() {
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, Position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, Normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, UV)));
}

GpuMesh Upload(const MeshData& data) {
  GpuMesh m{NewVertexArray(), NewBuffer(), NewBuffer()};
  glBindVertexArray(m.Vao.Id());
  glBindBuffer(GL_ARRAY_BUFFER, m.Vbo.Id());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.Vertices.size() * sizeof(Vertex)),
               data.Vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.Ebo.Id());
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.Indices.size() * sizeof(uint32_t)),
               data.Indices.data(), GL_STATIC_DRAW);
  SetupAttributes();
  // Unbound so that a later element buffer binding does not replace the one this array has
  // recorded.
  glBindVertexArray(0);
  m.Count = static_cast<GLsizei>(data.Indices.size());
  if (!data.Vertices.empty()) {
    glm::vec3 low = data.Vertices[0].Position, high = low;
    for (const Vertex& v : data.Vertices) {
      low = glm::min(low, v.Position);
      high = glm::max(high, v.Position);
    }
    m.Low = low;
    m.High = high;
    FindOneSided(data, m);
    m.Centre = (low + high) * 0.5f;
    // The distance from the box centre to the farthest vertex, which can be less than half the
    // box's diagonal.
    for (const Vertex& v : data.Vertices) m.Radius = std::max(m.Radius, glm::length(v.Position - m.Centre));
  }
  return m;
}

// Vertices beyond the end of the normals get +Z, and those beyond the texture coordinates get (0,
// 0), so shorter or empty lists are accepted.
MeshData FromMeshObject(const TMeshObject& mesh) {
  MeshData data;
  data.Vertices.reserve(mesh.Vertices.size());
  for (size_t i = 0; i < mesh.Vertices.size(); ++i)
    data.Vertices.push_back({mesh.Vertices[i], i < mesh.Normals.size() ? mesh.Normals[i] : glm::vec3(0, 0, 1),
                             i < mesh.TexCoords.size() ? mesh.TexCoords[i] : glm::vec2(0)});
  data.Indices = mesh.Indices;
  return data;
}

}  // namespace scene
