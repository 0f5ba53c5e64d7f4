/*
 * Works in two passes over the triangles that arrive with group 0. The first collects, for each
 * distinct corner position, the flat faces meeting there and works out their unit normals. The
 * second takes the faces in order and picks a bit by looking at neighbours that already have one.
 * Triangles that arrive with a group are passed over both times and keep it.
 */
#include "tools/modelgen/SmoothingGroups.h"

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace modelgen {

void AssignFlatGroups(Model& model) {
  // Positions that coincide (to a thousandth of a millimetre) are one corner.
  std::map<std::tuple<long, long, long>, size_t> corners;
  std::vector<size_t> cornerOf(model.Vertices.size());
  for (size_t v = 0; v < model.Vertices.size(); ++v) {
    const glm::vec3& p = model.Vertices[v].Position;
    auto key =
        std::make_tuple(std::lround(p.x * 1000.0), std::lround(p.y * 1000.0), std::lround(p.z * 1000.0));
    // emplace leaves an existing entry alone, so vertices at one position share the first one's
    // index: x values 0.0101 and 0.0104 both round to 10.
    cornerOf[v] = corners.emplace(key, corners.size()).first->second;
  }
  std::vector<std::vector<size_t>> facesAt(corners.size());
  std::vector<glm::vec3> normals(model.Triangles.size());
  for (size_t f = 0; f < model.Triangles.size(); ++f) {
    const Triangle& t = model.Triangles[f];
    if (t.SmoothGroups != 0) continue;
    const auto& v = model.Vertices;
    glm::vec3 n = glm::cross(v[t.B].Position - v[t.A].Position, v[t.C].Position - v[t.A].Position);
    // A degenerate triangle keeps a zero normal, whose dot product of 0 never passes the coplanar
    // test below.
    normals[f] = glm::length(n) > 0 ? glm::normalize(n) : glm::vec3(0);
    for (uint32_t i : {t.A, t.B, t.C}) facesAt[cornerOf[i]].push_back(f);
  }
  for (size_t f = 0; f < model.Triangles.size(); ++f) {
    Triangle& t = model.Triangles[f];
    if (t.SmoothGroups != 0) continue;  // a smooth part
    uint32_t used = 0, preferred = 0;
    for (uint32_t i : {t.A, t.B, t.C}) {
      for (size_t g : facesAt[cornerOf[i]]) {
        uint32_t bit = model.Triangles[g].SmoothGroups;
        if (g == f || bit == 0 || (bit & 0xFFFFu)) continue;  // not yet given, or a smooth part
        if (glm::dot(normals[f], normals[g]) > 0.9999f)
          preferred = bit;
        else
          used |= bit;
      }
    }
    if (preferred && !(preferred & used)) {
      t.SmoothGroups = preferred;
      continue;
    }
    t.SmoothGroups = 1u << 16;
    for (int b = 16; b < 32; ++b) {
      if (!(used & (1u << b))) {
        t.SmoothGroups = 1u << b;
        break;
      }
    }
  }
}

}  // namespace modelgen
