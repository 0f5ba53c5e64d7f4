/*
 * Turns a model file into a flat list of scene-space corners and answers distance and ray
 * questions about it by trying each triangle in turn. LoadPlaced sends the corners through ToScene
 * and grows the bounding box as it goes; the two queries then walk the list in steps of three and
 * only read it. A file that cannot be read leaves the list empty, which gives a distance of 1e30
 * and a hit of -1.
 */
#include "ShowModels.h"

#include <algorithm>
#include <cmath>

#include <assimp/scene.h>
#include <gtest/gtest.h>
#include <assimp/Importer.hpp>

namespace showmodels {

glm::vec3 ToScene(glm::vec3 m, glm::vec3 position) {
  return position + 0.01f * glm::vec3(m.x, m.z, -m.y);
}

PlacedModel LoadPlaced(const std::string& file, glm::vec3 position) {
  PlacedModel placed;
  Assimp::Importer importer;
  // With no processing flags polygons are not split, so the files must hold triangles for the
  // steps of three to line up.
  const aiScene* scene = importer.ReadFile(file, 0);
  EXPECT_NE(scene, nullptr) << file << ": " << importer.GetErrorString();
  // EXPECT_NE records the failure but carries on, so the null scene has to be caught here.
  if (!scene) return placed;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    const aiMesh* mesh = scene->mMeshes[m];
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
      const aiFace& face = mesh->mFaces[f];
      for (unsigned k = 0; k < face.mNumIndices; ++k) {
        aiVector3D v = mesh->mVertices[face.mIndices[k]];
        glm::vec3 p = ToScene({v.x, v.y, v.z}, position);
        placed.Triangles.push_back(p);
        placed.Min = glm::min(placed.Min, p);
        placed.Max = glm::max(placed.Max, p);
      }
    }
  }
  return placed;
}

namespace {

// Closest point on triangle abc to p (Ericson, Real-Time Collision Detection, 5.1.5).
glm::vec3 ClosestOnTriangle(glm::vec3 p, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
  // Corner regions are tested first, then edges, and the face is what remains.
  glm::vec3 ab = b - a, ac = c - a, ap = p - a;
  float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return a;
  glm::vec3 bp = p - b;
  float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  float vc = d1 * d4 - d3 * d2;
  // The quotient is the position along the edge: a quarter of the way, d1 : d3 is 0.25 : -0.75,
  // giving 0.25.
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  glm::vec3 cp = p - c;
  float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  float va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  float denom = 1.0f / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

}  // namespace

float DistanceToSurface(const PlacedModel& model, glm::vec3 point) {
  float best = 1e30f;
  for (size_t i = 0; i + 2 < model.Triangles.size(); i += 3) {
    glm::vec3 q =
        ClosestOnTriangle(point, model.Triangles[i], model.Triangles[i + 1], model.Triangles[i + 2]);
    best = std::min(best, glm::length(q - point));
  }
  return best;
}

float FirstHit(const PlacedModel& model, glm::vec3 from, glm::vec3 to) {
  glm::vec3 dir = to - from;
  float best = -1;
  for (size_t i = 0; i + 2 < model.Triangles.size(); i += 3) {
    // Moeller-Trumbore, both sides.
    glm::vec3 a = model.Triangles[i], e1 = model.Triangles[i + 1] - a, e2 = model.Triangles[i + 2] - a;
    glm::vec3 h = glm::cross(dir, e2);
    float det = glm::dot(e1, h);
    // The segment runs parallel to the triangle, or the triangle has no area.
    if (std::abs(det) < 1e-12f) continue;
    glm::vec3 s = from - a;
    float u = glm::dot(s, h) / det;
    if (u < 0 || u > 1) continue;
    glm::vec3 q = glm::cross(s, e1);
    float v = glm::dot(dir, q) / det;
    if (v < 0 || u + v > 1) continue;
    float t = glm::dot(e2, q) / det;
    // dir is not normalized, so t is already a fraction of the segment: 0.5 is halfway.
    if (t > 0 && t <= 1 && (best < 0 || t < best)) best = t;
  }
  return best;
}

}  // namespace showmodels
