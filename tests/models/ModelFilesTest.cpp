// The five generated models as the show loads them: readable, with the materials and textures
// the show relies on, placed so that they stand on the floor, frame the screen picture, carry
// the LED markers and stay apart, within the triangle budget.
#include <algorithm>
#include <map>
#include <set>
#include <string>

#include <assimp/scene.h>
#include <gtest/gtest.h>
#include <assimp/Importer.hpp>

#include "ShowModels.h"

namespace {

using showmodels::PlacedModel;

std::string ModelPath(const std::string& file) {
  return std::string(MODELS_DIR "/") + file;
}

// The same positions serve the floor, marker and screen tests, so moving a machine here changes
// what all of those check.
const glm::vec3 ComputerAt(0, -0.99f, 2), DriveAt(-4.5f, -0.99f, -1.5f), MonitorAt(0, -1.08f, -2.12f);

struct MaterialInfo {
  glm::vec3 Diffuse;
  std::string Texture;
};

// Collects the materials that some mesh uses, by name; one that is defined but unused is left out.
// If a file holds two used materials of one name, the later index wins. The values are copied out
// because the scene goes away with the importer on return. A file that can't be read gives an
// empty map and leaves *triangles as it was, so callers set their count to 0 first.
std::map<std::string, MaterialInfo> Materials(const std::string& file, size_t* triangles = nullptr) {
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(ModelPath(file), 0);
  EXPECT_NE(scene, nullptr) << file << ": " << importer.GetErrorString();
  std::map<std::string, MaterialInfo> result;
  if (!scene) return result;
  std::set<unsigned> usedMaterials;
  size_t count = 0;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    usedMaterials.insert(scene->mMeshes[m]->mMaterialIndex);
    count += scene->mMeshes[m]->mNumFaces;
    for (unsigned v = 0; v < scene->mMeshes[m]->mNumVertices; ++v) {
      const aiVector3D& n = scene->mMeshes[m]->mNormals[v];
      // A zero-length normal fails here, and so does one holding NaN, since no comparison with NaN
      // is true.
      EXPECT_NEAR(n.Length(), 1.0f, 1e-3f) << file << ": a vertex without a usable normal";
    }
  }
  if (triangles) *triangles = count;
  for (unsigned i : usedMaterials) {
    const aiMaterial* mat = scene->mMaterials[i];
    aiString name, texture;
    aiColor3D diffuse;
    mat->Get(AI_MATKEY_NAME, name);
    mat->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse);
    MaterialInfo info{{diffuse.r, diffuse.g, diffuse.b}, ""};
    // Texture stays empty for a material without one, so two untextured materials compare as
    // equal.
    if (mat->GetTexture(aiTextureType_DIFFUSE, 0, &texture) == AI_SUCCESS) info.Texture = texture.C_Str();
    result[name.C_Str()] = info;
  }
  return result;
}

struct MaterialCase {
  const char* File;
  std::vector<std::string> Named;  // materials the show or the other models rely on
  // Null means that no texture is checked. Otherwise the name has to match exactly, upper and
  // lower case included.
  const char* Texture;             // a texture some material must carry
};

TEST(ModelFiles, CarryTheNamedMaterialsAndTextures) {
  const MaterialCase cases[] = {
      {"c64.3ds", {"_Red_"}, "C64BADGE.BMP"}, {"1541.3ds", {"_Red_"}, "C64BADGE.BMP"},
      {"monitor.3ds", {}, "C64BADGE.BMP"},    {"logo.3ds", {"_Blue_", "_Red_"}, nullptr},
      {"logovyr.3ds", {}, "CHROME.BMP"},
  };
  for (const MaterialCase& c : cases) {
    SCOPED_TRACE(c.File);
    auto materials = Materials(c.File);
    for (const std::string& name : c.Named) EXPECT_TRUE(materials.count(name)) << "no material " << name;
    if (c.Texture) {
      bool found = std::any_of(materials.begin(), materials.end(),
                               [&](const auto& m) { return m.second.Texture == c.Texture; });
      EXPECT_TRUE(found) << "no material with texture " << c.Texture;
    }
  }
}

TEST(ModelFiles, SharedMaterialNamesMeanTheSameMaterial) {
  // The material library keeps the first material of a name; later models must not expect another.
  std::map<std::string, std::pair<std::string, MaterialInfo>> seen;
  // The order decides which file sets the reference for a shared name: the first one listed that
  // uses it.
  for (const char* file : {"monitor.3ds", "logo.3ds", "logovyr.3ds", "1541.3ds", "c64.3ds"}) {
    for (const auto& [name, info] : Materials(file)) {
      // emplace leaves an existing entry alone and returns it with fresh false, so later files are
      // compared with the first holder of the name. The colours must be exactly equal, with no
      // tolerance.
      auto [it, fresh] = seen.emplace(name, std::make_pair(file, info));
      if (fresh) continue;
      EXPECT_EQ(info.Diffuse, it->second.second.Diffuse)
          << name << " differs between " << file << " and " << it->second.first;
      EXPECT_EQ(info.Texture, it->second.second.Texture) << name;
    }
  }
}

TEST(ModelFiles, StayWithinTheTriangleBudget) {
  size_t total = 0;
  for (const char* file : {"c64.3ds", "1541.3ds", "monitor.3ds", "logo.3ds", "logovyr.3ds"}) {
    size_t count = 0;
    Materials(file, &count);
    // Also catches a file that failed to load, whose count is still 0.
    EXPECT_GT(count, 100u) << file;
    total += count;
  }
  EXPECT_LT(total, 60000u);
}

struct Placed {
  const char* File;
  glm::vec3 At;
};
// Copies the positions above, so it has to stay below them: within one file such objects are
// initialised in the order of their definition.
const Placed Machines[] = {{"c64.3ds", ComputerAt}, {"1541.3ds", DriveAt}, {"monitor.3ds", MonitorAt}};

TEST(ModelFiles, MachinesStandOnTheFloorAndStayApart) {
  std::vector<PlacedModel> placed;
  for (const Placed& p : Machines) {
    placed.push_back(showmodels::LoadPlaced(ModelPath(p.File), p.At));
    EXPECT_NEAR(placed.back().Min.y, -1.0f, 0.02f) << p.File << " does not stand on the floor";
  }
  // placed was filled in the order of Machines, so one index serves both. Starting j at i + 1
  // takes each pair once and keeps a machine from being compared with itself.
  for (size_t i = 0; i < placed.size(); ++i) {
    for (size_t j = i + 1; j < placed.size(); ++j) {
      // Two bounding boxes are apart if a gap separates them along at least one axis, whichever of
      // them comes first. The comparison is strict, so boxes that just touch count as overlapping.
      bool apart = glm::any(glm::lessThan(placed[i].Max, placed[j].Min)) ||
                   glm::any(glm::lessThan(placed[j].Max, placed[i].Min));
      EXPECT_TRUE(apart) << Machines[i].File << " and " << Machines[j].File << " overlap";
    }
  }
}

TEST(ModelFiles, LedMarkersLieOnTheDriveAndTheComputer) {
  PlacedModel drive = showmodels::LoadPlaced(ModelPath("1541.3ds"), DriveAt);
  PlacedModel computer = showmodels::LoadPlaced(ModelPath("c64.3ds"), ComputerAt);
  // The markers are given in the scene's coordinates, not the model's. Seen from DriveAt this one
  // is at (-0.92, 0.2, 2.14), so moving the drive without its marker breaks the check.
  EXPECT_LT(showmodels::DistanceToSurface(drive, {-5.42f, -0.79f, 0.64f}), 0.05f);
  EXPECT_LT(showmodels::DistanceToSurface(computer, {1.73f, -0.23f, 1.35f}), 0.05f);
}

TEST(ModelFiles, ScreenPictureSitsInTheMonitorsRecessFramedByTheBezel) {
  PlacedModel monitor = showmodels::LoadPlaced(ModelPath("monitor.3ds"), MonitorAt);
  const glm::vec3 camera(0, 2, 4);
  // The picture: 3.8 x 3 at (0, 2, 0), facing +Z.
  EXPECT_LE(monitor.Max.z, 0.0f) << "part of the case stands in front of the picture";
  for (int i = 0; i <= 8; ++i) {
    for (int j = 0; j <= 8; ++j) {
      // A grid of 9 x 9 points, x from -1.85 to 1.85 and y from 0.55 to 3.45. It stays 0.05 inside
      // the picture's edges, so that rays don't graze the bezel.
      glm::vec3 onPicture(-1.85f + 3.7f * float(i) / 8, 0.55f + 2.9f * float(j) / 8, 0);
      // A negative result means that the ray met nothing on its way.
      EXPECT_LT(showmodels::FirstHit(monitor, camera, onPicture), 0.0f)
          << "the case hides the picture at " << onPicture.x << ", " << onPicture.y;
      // Straight behind the picture is the recess, closed by the tube's face.
      float behind = showmodels::FirstHit(monitor, onPicture + glm::vec3(0, 0, -0.001f),
                                          onPicture + glm::vec3(0, 0, -1));
      EXPECT_GT(behind, 0.0f) << "nothing behind the picture at " << onPicture.x << ", " << onPicture.y;
    }
  }
  // Just outside the picture's edges the bezel stands close behind it.
  const glm::vec3 outside[] = {{-2.0f, 2, 0}, {2.0f, 2, 0}, {0, 0.4f, 0}, {0, 3.6f, 0}};
  for (glm::vec3 p : outside) {
    float hit = showmodels::FirstHit(monitor, p + glm::vec3(0, 0, 0.5f), p + glm::vec3(0, 0, -0.5f));
    EXPECT_GT(hit, 0.0f) << "no bezel at " << p.x << ", " << p.y;
    // The ray is 1 long and starts 0.5 in front of the picture's plane, so 0.5 is the plane itself
    // and 0.6 lies 0.1 behind it.
    EXPECT_LT(hit, 0.6f) << "the bezel is far behind the picture at " << p.x << ", " << p.y;
  }
}

}  // namespace
