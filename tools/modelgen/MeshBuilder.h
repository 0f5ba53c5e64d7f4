// Adds geometry to a Model through the current placement (a transform stack), with the current
// material and smoothing group; primitives describe their shapes in local coordinates.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "tools/modelgen/Mesh.h"

namespace modelgen {

class MeshBuilder {
 public:
  explicit MeshBuilder(Model& model) : Target(model) {}

  void PushTransform(const glm::mat4& local);
  void PopTransform();
  size_t Depth() const { return Stack.size(); }

  void SetMaterial(uint16_t material) { CurrentMaterial = material; }
  // Smooth parts get one of the low 16 group bits in turn, so separate parts rarely blend
  // normals; flat faces get 0 here and their own bits later (SmoothingGroups.h).
  void BeginPart(bool smooth);
  uint32_t SmoothGroups() const { return CurrentGroups; }

  uint32_t AddVertex(glm::vec3 local, glm::vec2 uv = {0, 0});
  // Skips triangles without area (they arise where a rounding radius uses up a whole side).
  void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
  void AddTriangle(uint32_t a, uint32_t b, uint32_t c, uint32_t groups);
  // A quad p0 p1 p2 p3 given in order around its edge; wound so its normal points along facing.
  void AddQuadFacing(const glm::vec3 (&p)[4], glm::vec3 facing, const glm::vec2 (&uv)[4]);
  void AddQuadFacing(const glm::vec3 (&p)[4], glm::vec3 facing);

 private:
  Model& Target;
  std::vector<glm::mat4> Stack{glm::mat4(1.0f)};
  uint16_t CurrentMaterial = 0;
  uint32_t CurrentGroups = 0;
  int PartCount = 0;
};

}  // namespace modelgen
