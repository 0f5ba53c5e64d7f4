// Material library: sharing by name, texture files found without regard to case; auto-centring.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "scene/GLObjects.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder with two small files, one of them in a subfolder. Their
// content is no picture; these tests compare only the path that the search returns.
class TextureFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/scene-textures-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
    fs::create_directory(dir / "other");
    std::ofstream(dir / "c64badge.BMP") << "x";
    std::ofstream(dir / "other" / "Chrome.bmp") << "x";
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(TextureFolder, FindsFilesWithoutRegardToCase) {
  TGLMaterialLibrary library;
  // Search folders are separated by semicolons.
  library.TexturePaths = dir.string() + ";" + (dir / "other").string();
  struct Case {
    const char* asked;
    fs::path expected;
  } cases[] = {
      {"C64BADGE.BMP", dir / "c64badge.BMP"},
      {"c64badge.bmp", dir / "c64badge.BMP"},
      {"CHROME.BMP", dir / "other" / "Chrome.bmp"},
      {"C:\\models\\CHROME.BMP", dir / "other" / "Chrome.bmp"},  // a folder from another system
      {"missing.bmp", {}},
      {"", {}},
  };
  // The result carries the spelling found on disk, not the one asked for: C64BADGE.BMP gives
  // c64badge.BMP. A file that isn't found gives an empty string, which is what the empty expected
  // paths turn into.
  for (const Case& c : cases) EXPECT_EQ(library.FindTextureFile(c.asked), c.expected.string()) << c.asked;
}

TEST_F(TextureFolder, TrailingSeparatorAndEmptyEntriesAreFine) {
  TGLMaterialLibrary library;
  // This holds an empty entry at both ends and a folder that already ends in a slash; the result
  // must not have a doubled slash.
  library.TexturePaths = ";" + dir.string() + "/;";
  EXPECT_EQ(library.FindTextureFile("C64BADGE.BMP"), dir.string() + "/c64badge.BMP");
}

TEST(MaterialLibrary, SharesMaterialsByName) {
  TGLMaterialLibrary library;
  TGLLibMaterial* red = library.AddOrGet("_Red_");
  red->Material.FrontProperties.Diffuse = {1, 0, 0, 1};
  // The same pointer must come back, so a change made through one user of the name is seen by the
  // others.
  EXPECT_EQ(library.AddOrGet("_Red_"), red);
  EXPECT_EQ(library.LibMaterialByName("_Red_"), red);
  // LibMaterialByName only looks up: an unknown name gives null, where AddOrGet on the next line
  // creates the material.
  EXPECT_EQ(library.LibMaterialByName("_Blue_"), nullptr);
  EXPECT_NE(library.AddOrGet("_Blue_"), red);
  EXPECT_EQ(library.Materials.size(), 2u);
}

TEST(MaterialLibrary, TextureImageKeepsItsBufferForTheSameSize) {
  TGLTextureImage image;
  uint8_t* first = image.SetSize(512, 256);
  ASSERT_EQ(image.Pixels.size(), 512u * 256u * 4u);
  // The version is read before the second SetSize. The final check therefore also requires that
  // asking for the same size leaves it alone and only NotifyChange raises it, by one.
  uint64_t version = image.Version;
  EXPECT_EQ(image.SetSize(512, 256), first);
  image.NotifyChange();
  EXPECT_EQ(image.Version, version + 1);
}

TEST(AutoCentering, MovesTheChosenAxesOfTheCentre) {
  struct Case {
    int flags;
    TVector3 firstVertex;
  } cases[] = {
      // vertices (0,0,0), (4,0,0), (0,8,0), (0,0,2) and (0,0,2): barycentre (0.8, 1.6, 0.8), box centre (2,
      // 4, 1)
      {macCenterX | macCenterY | macCenterZ | macUseBarycenter, {-0.8f, -1.6f, -0.8f}},
      {macCenterX | macCenterY | macCenterZ, {-2, -4, -1}},
      {macCenterY | macUseBarycenter, {0, -1.6f, 0}},
  };
  for (const Case& c : cases) {
    // Centring rewrites the vertices, so each case needs a fresh form.
    TGLFreeForm form;
    form.AutoCentering = c.flags;
    form.MeshObjects.resize(2);
    form.MeshObjects[0].Vertices = {{0, 0, 0}, {4, 0, 0}, {0, 8, 0}};
    // The repeated vertex counts twice in the barycentre, z = (2 + 2) / 5 = 0.8, but doesn't
    // change the box centre, z = 1.
    form.MeshObjects[1].Vertices = {{0, 0, 2}, {0, 0, 2}};
    form.ApplyAutoCentering();
    // This vertex started at the origin, so it now holds the negated centre. Its own mesh is flat
    // at z = 0 yet moves in z, because one centre is taken over all meshes of the form.
    const TVector3& v = form.MeshObjects[0].Vertices[0];
    EXPECT_NEAR(v.x, c.firstVertex.x, 1e-5f) << c.flags;
    EXPECT_NEAR(v.y, c.firstVertex.y, 1e-5f) << c.flags;
    EXPECT_NEAR(v.z, c.firstVertex.z, 1e-5f) << c.flags;
  }
}

}  // namespace
