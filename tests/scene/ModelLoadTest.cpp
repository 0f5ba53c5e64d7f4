// Models read from 3DS bytes written by the test: meshes, materials shared by name, textures
// found without regard to case, missing textures ignored or raising, auto-centring.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "scene/GLObjects.h"
#include "tests/scene/Write3ds.h"

namespace {

namespace fs = std::filesystem;
using scenetest::Box;
using scenetest::Material3ds;
using scenetest::Write3ds;

// Every test gets its own folder with one small texture, and an empty library that searches only
// there. The forms are created in the test bodies, since each test sets different options before
// loading.
class ModelLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/scene-models-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
    // A 2 x 1 24-bit BMP: blue, red (bottom row first, as BMP stores it).
    const uint8_t bmp[] = {'B', 'M', 62, 0, 0, 0, 0, 0,  0, 0, 54, 0, 0,   0, 40, 0, 0, 0,   2, 0, 0,
                           0,   1,   0,  0, 0, 1, 0, 24, 0, 0, 0,  0, 0,   8, 0,  0, 0, 0,   0, 0, 0,
                           0,   0,   0,  0, 0, 0, 0, 0,  0, 0, 0,  0, 255, 0, 0,  0, 0, 255, 0, 0};
    // Binary mode keeps the bytes exactly as listed.
    std::ofstream(dir / "c64badge.bmp", std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp), sizeof bmp);
    library.TexturePaths = dir.string();
  }
  void TearDown() override { fs::remove_all(dir); }

  // Builds a model with two boxes and two materials. Only the second names a texture, and the
  // caller picks that name, so a test can ask for the file in another letter case or for one that
  // doesn't exist.
  std::vector<uint8_t> TwoBoxes(const std::string& texture) {
    Material3ds red{"_Red_", {50, 0, 0}, {255, 0, 0}, {255, 255, 255}, 50, ""};
    Material3ds badge{"badge", {0, 0, 0}, {0, 255, 0}, {0, 0, 0}, 0, texture};
    return Write3ds({red, badge}, {Box("body", {0, 0, 0}, {2, 2, 2}, "_Red_"),
                                   Box("plate", {4, 0, 0}, {6, 2, 2}, "badge")});
  }

  fs::path dir;
  // As a fixture member the library outlives the forms in the test bodies, whose meshes point at
  // its materials.
  TGLMaterialLibrary library;
};

TEST_F(ModelLoad, MeshesAndNewMaterialsFromTheFile) {
  TGLFreeForm form;
  form.MaterialLibrary = &library;
  // The file on disk is named in lower case, so this load also depends on the search that ignores
  // case.
  auto bytes = TwoBoxes("C64BADGE.BMP");
  form.LoadFromMemory(bytes.data(), bytes.size(), "c64.3DS");
  ASSERT_EQ(form.MeshObjects.size(), 2u);
  size_t triangles = 0;
  for (const TMeshObject& mesh : form.MeshObjects) {
    triangles += mesh.Indices.size() / 3;
    // Normals pair up with vertices by index, so there must be exactly one for each.
    EXPECT_EQ(mesh.Normals.size(), mesh.Vertices.size());
    ASSERT_NE(mesh.LibMaterial, nullptr);
  }
  // A box has 6 faces of 2 triangles, so two boxes give 24.
  EXPECT_EQ(triangles, 24u);
  // Coordinates as in the file (no axis conversion): the boxes span x 0..6, z 0..2.
  float maxX = 0, maxZ = 0;
  for (const TMeshObject& mesh : form.MeshObjects)
    for (const TVector3& v : mesh.Vertices) maxX = std::max(maxX, v.x), maxZ = std::max(maxZ, v.z);
  EXPECT_FLOAT_EQ(maxX, 6);
  EXPECT_FLOAT_EQ(maxZ, 2);

  TGLLibMaterial* red = library.LibMaterialByName("_Red_");
  ASSERT_NE(red, nullptr);
  // Colours are written as 0 to 255 and read back as 0 to 1, so 255 becomes 1.
  EXPECT_NEAR(red->Material.FrontProperties.Diffuse.r, 1, 1e-3);
  EXPECT_NEAR(red->Material.FrontProperties.Diffuse.g, 0, 1e-3);
  EXPECT_GT(red->Material.FrontProperties.Shininess, 0);
  EXPECT_TRUE(red->Material.Texture.Disabled);
  TGLLibMaterial* badge = library.LibMaterialByName("badge");
  ASSERT_NE(badge, nullptr);
  EXPECT_FALSE(badge->Material.Texture.Disabled);
  EXPECT_EQ(badge->Material.Texture.TextureMode, tmModulate);
  // This stops the test before the pixel checks below, which would index an empty buffer if the
  // picture had not been loaded.
  ASSERT_EQ(badge->Material.Texture.Image.Width, 2);
  // Row 0 is the bottom; pixel 0 is blue, pixel 1 red.
  EXPECT_EQ(badge->Material.Texture.Image.Pixels[2], 255);
  // Pixels take 4 bytes with red first: byte 2 is the blue of pixel 0, and byte 4 is the red of
  // pixel 1. The BMP stores blue first, so loading has to swap the order.
  EXPECT_EQ(badge->Material.Texture.Image.Pixels[4], 255);
}

TEST_F(ModelLoad, LibraryMaterialOfTheSameNameWins) {
  // The material must exist before the load, because the loader matches by name and keeps what the
  // library already holds.
  TGLLibMaterial* mine = library.AddOrGet("_Red_");
  mine->Material.FrontProperties.Diffuse = {0, 0, 1, 1};
  TGLCelShader cel;
  mine->Material.Shader = &cel;
  TGLFreeForm form;
  form.MaterialLibrary = &library;
  auto bytes = TwoBoxes("C64BADGE.BMP");
  form.LoadFromMemory(bytes.data(), bytes.size(), "1541.3ds");
  EXPECT_EQ(form.MeshObjects[0].LibMaterial, mine);
  // The file gives "_Red_" a red diffuse colour; the blue set above must survive.
  EXPECT_EQ(mine->Material.FrontProperties.Diffuse, TColor(0, 0, 1, 1));
  EXPECT_EQ(mine->Material.Shader, &cel);
  EXPECT_EQ(library.Materials.size(), 2u);  // "_Red_" and "badge"
}

TEST_F(ModelLoad, MissingTextureRaisesUnlessIgnored) {
  auto bytes = TwoBoxes("NOSUCH.BMP");
  {
    TGLFreeForm form;
    form.MaterialLibrary = &library;
    // Ignoring is off by default, so a texture that can't be found fails the whole load.
    EXPECT_THROW(form.LoadFromMemory(bytes.data(), bytes.size(), "logo.3DS"), scene::Error);
  }
  // A second library keeps the two halves apart: anything the failed load may have added to the
  // first would be matched by name here.
  TGLMaterialLibrary other;
  other.TexturePaths = dir.string();
  TGLFreeForm form;
  form.MaterialLibrary = &other;
  form.IgnoreMissingTextures = true;
  form.LoadFromMemory(bytes.data(), bytes.size(), "monitor.3DS");
  EXPECT_EQ(form.MeshObjects.size(), 2u);
  // With the option on, the material is still created and both boxes load; only its texture stays
  // off.
  EXPECT_TRUE(other.LibMaterialByName("badge")->Material.Texture.Disabled);
}

TEST_F(ModelLoad, AutoCenteringOnTheBarycentre) {
  TGLFreeForm form;
  form.MaterialLibrary = &library;
  form.AutoCentering = macCenterX | macCenterY | macCenterZ | macUseBarycenter;
  // The box spans 10 to 12, 20 to 22 and 30 to 32, well away from the origin, so a load that
  // skipped centring would show clearly.
  auto bytes = Write3ds({}, {Box("a", {10, 20, 30}, {12, 22, 32}, "")});
  form.LoadFromMemory(bytes.data(), bytes.size(), "logo.3ds");
  TVector3 sum(0);
  size_t n = 0;
  for (const TMeshObject& mesh : form.MeshObjects)
    for (const TVector3& v : mesh.Vertices) sum += v, ++n;
  // Guards the divisions below, and fails the test if nothing was loaded.
  ASSERT_GT(n, 0u);
  EXPECT_NEAR(sum.x / n, 0, 1e-4);
  EXPECT_NEAR(sum.y / n, 0, 1e-4);
  EXPECT_NEAR(sum.z / n, 0, 1e-4);
}

TEST_F(ModelLoad, BadBytesRaise) {
  const std::vector<uint8_t> cases[] = {
      {}, {0x4D, 0x4D, 0xFF, 0xFF, 0xFF, 0x7F}, std::vector<uint8_t>(100, 0xAB)};
  for (const auto& bytes : cases) {
    TGLFreeForm form;
    form.MaterialLibrary = &library;
    // Bad input has to end in scene::Error and not in an empty form. In the first case the size is
    // 0 and data() may be null.
    EXPECT_THROW(form.LoadFromMemory(bytes.data(), bytes.size(), "bad.3ds"), scene::Error);
  }
}

}  // namespace
