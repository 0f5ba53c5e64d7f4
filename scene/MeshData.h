#pragma once
// Triangle meshes on the CPU side: the primitives the renderer scales into place, and extruded
// text. Internal to the scene library.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "scene/GLObjects.h"

namespace scene {

struct Vertex {
  glm::vec3 Position;
  glm::vec3 Normal;
  glm::vec2 UV;
};

struct MeshData {
  std::vector<Vertex> Vertices;
  std::vector<uint32_t> Indices;
};

// 1 x 1 in XY, centred, facing +Z, UV 0..1, cut into divisions x divisions squares so that
// lighting computed at the vertices can vary across it.
MeshData MakeQuad(int divisions = 1);
MeshData MakeCube();                          // 1 x 1 x 1, centred, every face UV 0..1
MeshData MakeSphere(int slices, int stacks);  // radius 1
// Text extruded from a TrueType font's outlines: 1 unit per em, front face at z = 0 facing +Z,
// back at z = -extrusion, baseline at y = 0. Throws scene::Error when the font cannot be read.
MeshData MakeExtrudedText(const std::string& text, const std::string& fontFile, float extrusion,
                          TGLTextHorzAdjust adjust);

// The DejaVu font files fonts-dejavu-core installs.
std::string FontFile(bool bold);

}  // namespace scene
