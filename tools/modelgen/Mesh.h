// The generator's in-memory model: materials and one triangle soup that carries, per face,
// its material and its smoothing groups (3DS smooths across faces that share a group bit).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace modelgen {

struct Material {
  std::string Name;
  glm::vec3 Ambient{0.2f};
  glm::vec3 Diffuse{0.8f};
  glm::vec3 Specular{0.0f};
  int Shininess = 0;          // 0..100, as 3DS stores it
  int ShininessStrength = 0;  // 0..100
  std::string Texture;        // file name of the diffuse map, empty for none
};

struct Vertex {
  glm::vec3 Position;
  glm::vec2 Uv;
};

struct Triangle {
  uint32_t A, B, C;
  uint16_t Material;
  uint32_t SmoothGroups;  // 0: flat
};

struct Model {
  std::vector<Material> Materials;
  std::vector<Vertex> Vertices;
  std::vector<Triangle> Triangles;
};

}  // namespace modelgen
