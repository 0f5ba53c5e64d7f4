#pragma once
// A mesh's copy on the GPU, with what the renderer decides by before sending it: the sphere
// and the box around its vertices, and whether all its triangles face one way. Internal to the
// scene library; needs a current GL context.
#include <glm/glm.hpp>

#include "scene/GLHandle.h"
#include "scene/MeshData.h"

namespace scene {

struct GpuMesh {
  GLVertexArray Vao;
  GLBuffer Vbo, Ebo;
  GLsizei Count = 0;
  glm::vec3 Centre{0};  // a sphere around the vertices, in the mesh's own coordinates
  float Radius = 0;
  glm::vec3 Low{0}, High{0};  // the box around them
  // Every triangle faces along Facing (flat lettering, decals): seen from behind all of them,
  // when the eye is on the back of the lowest one's plane, the mesh shows nothing.
  bool OneSided = false;
  glm::vec3 Facing{0};
  float LowestPlane = 0;
};

// Points the bound vertex array at Vertex's position (0), normal (1) and UV (2) in the bound
// array buffer.
void SetupAttributes();
GpuMesh Upload(const MeshData& data);
MeshData FromMeshObject(const TMeshObject& mesh);

}  // namespace scene
