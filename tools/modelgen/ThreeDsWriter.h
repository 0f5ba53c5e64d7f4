// Writes a Model as a 3DS file: the editor chunk with the materials and one triangle-mesh object
// per material (split where a mesh would pass 3DS's 16-bit vertex and face counts), each face
// with its material and smoothing groups, texture coordinates where the material has a map.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/modelgen/Mesh.h"

namespace modelgen {

std::vector<uint8_t> WriteThreeDs(const Model& model);

}  // namespace modelgen
