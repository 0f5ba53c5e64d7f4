// The model description reader and the 3DS writer: wrong descriptions are refused with their
// line, and what the writer makes reads back through assimp with the shapes, materials,
// texture coordinates and flat or smooth normals the description asked for.
#include <cmath>
#include <string>

#include <assimp/scene.h>
#include <gtest/gtest.h>
#include <assimp/Importer.hpp>

#include "tools/modelgen/Description.h"
#include "tools/modelgen/ParseError.h"
#include "tools/modelgen/SmoothingGroups.h"
#include "tools/modelgen/ThreeDsWriter.h"

namespace {

using modelgen::Glyphs;
using modelgen::Model;
using modelgen::ParseDescription;
using modelgen::ParseError;

// The triangle counts expected of text statements follow from these rows. A has the runs 1, 2 and
// 1, so four quads; L has two equal rows that merge into one quad, plus its bottom row, so two.
const char* const GlyphText =
    "char A\n.#.\n#.#\n###\n"
    "char B\n##.\n###\n##.\n"
    "char L\n#..\n#..\n###\n";

// Parsed on the first call and kept until the program ends, so the returned reference stays valid.
// Parsing inside a function also means that a ParseError would surface in the calling test, not
// before main where nothing could catch it.
const Glyphs& TestGlyphs() {
  static const Glyphs glyphs = Glyphs::Parse(GlyphText);
  return glyphs;
}

struct BadCase {
  const char* Text;
  int Line;
  // A part of the message is enough, so the rest of the wording may change without touching the
  // table.
  const char* Says;
};

TEST(Description, RefusesWrongInputWithItsLine) {
  // Lines count from 1 as they stand in the text, blank lines and comments included, so the
  // 'wobble' case reports 4. A statement continued with a backslash reports the line it starts on
  // (the outline with five numbers: 2), an unclosed group reports the last line rather than its
  // own, and empty text reports 0.
  const BadCase cases[] = {
      {"material M\nbox N from 0 0 0 to 1 1 1\n", 2, "unknown material 'N'"},
      {"material M\nbox M from 0 0 0 to 1 1\n", 2, "missing"},
      {"material M\nbox M from 0 0 0 to 1 1 x\n", 2, "expected a number"},
      {"material M\nbox M from 0 0 0 to 1 1 nan\n", 2, "expected a number"},
      {"material M\nbox M from 0 0 0 to 1 1 1e30\n", 2, "out of range"},
      {"material M\nbox M to 1 1 1\n", 2, "needs 'from"},
      {"material M\nbox M from 0 0 0 to 1 1 1 steps 99\n", 2, "steps must be"},
      {"material M\nsphere M\n", 2, "unknown statement"},
      {"material M diffuse red\n", 1, "#rrggbb"},
      {"material M\nmaterial M\n", 2, "defined twice"},
      {"material M texture FARTOOLONGNAME.BMP\n", 1, "8.3"},
      {"material M\ngroup rotate w 10\n", 2, "axis must be"},
      {"material M\ngroup scale -1\n", 2, "scale must be positive"},
      {"material M\nend\n", 2, "'end' without 'group'"},
      {"material M\ngroup\nbox M from 0 0 0 to 1 1 1\n", 3, "'group' without 'end'"},
      {"material M\nextrude M axis x from 0 to 1 outline 0 0 1 1\n", 2, "at least 3 points"},
      {"material M\nextrude M axis x from 0 to 1 outline 0 0 1 1 2 2\n", 2, "no area"},
      {"material M\nextrude M axis x from 0 to 1 outline 0 0 1 \\\n 0 1\n", 2, "outline"},
      {"material M\ntext M at 0 0 0 pixel 1 \"A\n", 2, "unterminated"},
      {"material M\nkeyrow M M at 0 0 0 unit 19 keys 1A\n", 2, "WIDTH:LABEL"},
      {"material M\nkeyrow M M at 0 0 0 unit 19 keys 0:A\n", 2, "key width"},
      {"material M\nbox M from 0 0 0 to 1 1 1 repeat 100000 1 0 0\n", 2, "repeat count"},
      {"material M\n", 1, "no triangles"},
      {"", 0, "no triangles"},
      {"material M\n\n# a comment\nbox M from 0 0 0 to 1 1 1 wobble\n", 4, "unknown setting 'wobble'"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.Text);
    try {
      ParseDescription(c.Text, TestGlyphs());
      // Reached when nothing was thrown. An exception of another type passes the handler below and
      // fails the test through gtest.
      ADD_FAILURE() << "accepted";
    } catch (const ParseError& e) {
      EXPECT_EQ(e.Line, c.Line) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << e.what();
    }
  }
}

TEST(Description, StatementsAddTheirTriangles) {
  struct Case {
    const char* Shape;
    size_t Triangles;
  };
  // The expected counts are written as sums over the parts. The cylinder with 8 sides has 8 walls
  // of 2 triangles and two caps of 8 - 2 = 6, so 28. The outline of 5 points has 5 walls of 2 and
  // two caps of 3, so 16, and a bevel adds 5 * 2 at either end, making 36. The count after
  // 'repeat' includes the first copy: 3 boxes of 12 are 36.
  const Case cases[] = {
      {"box M from 0 0 0 to 10 20 30", 12},
      {"box M from 0 0 0 to 10 20 30 repeat 3 20 0 0", 36},
      {"decal M at 0 0 0 size 10 5", 2},
      {"cylinder M at 0 0 0 axis z radius 5 length 10 sides 8", 8 * 2 + 2 * 6},
      {"torus M at 0 0 0 radius 50 10 sides 8 4", 8 * 4 * 2},
      {"extrude M axis x from 0 to 5 outline 0 0 10 0 10 10 5 4 0 10", 5 * 2 + 2 * 3},  // concave
      // Bevelled: walls, a chamfer band at each end, caps.
      {"extrude M axis x from 0 to 5 bevel 1 outline 0 0 10 0 10 10 5 4 0 10", 5 * 2 + 2 * 5 * 2 + 2 * 3},
      {"keyrow M M at 0 0 0 unit 19 keys 1:_ 2:_", 2 * 10},
      {"text M at 0 0 0 pixel 1 \"A\"", 2 * 4},  // flat: one quad per run of lit pixels
      {"text M at 0 0 0 pixel 1 \"L\"", 2 * 2},  // ... and one for a run repeated in the rows below
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Shape);
    // The material goes on a line of its own in front, since a shape may name just a material that
    // is already defined.
    Model model = ParseDescription(std::string("material M\n") + c.Shape + "\n", TestGlyphs());
    EXPECT_EQ(model.Triangles.size(), c.Triangles);
  }
}

TEST(Description, GroupsPlaceTheirShapesAndContinuedLinesJoin) {
  Model model = ParseDescription(
      "material M\n"
      "group translate 100 0 0 rotate z 90\n"
      "  box M from 0 0 0 \\\n"
      "      to 10 20 30\n"
      "end\n",
      TestGlyphs());
  // The limits start inside out, so the first vertex replaces both of them.
  glm::vec3 lo(1e9f), hi(-1e9f);
  for (const auto& v : model.Vertices) lo = glm::min(lo, v.Position), hi = glm::max(hi, v.Position);
  // The group turns its shapes first and moves them afterwards. Turning by 90 degrees about z
  // takes (x, y) to (-y, x), so y from 0 to 20 becomes x from -20 to 0, and the translation makes
  // that 80 to 100. In the opposite order the box would end up around y = 100.
  EXPECT_NEAR(lo.x, 80, 1e-3);  // the box's y extent turned onto -x
  EXPECT_NEAR(hi.x, 100, 1e-3);
  EXPECT_NEAR(hi.y, 10, 1e-3);
  EXPECT_NEAR(hi.z, 30, 1e-3);
}

TEST(Description, BevelledExtrusionsHaveSmallerCapsAndKeepTheirSize) {
  Model model = ParseDescription(
      "material M\nextrude M axis z from 0 to 4 bevel 1 outline 0 0 10 0 10 10 0 10\n", TestGlyphs());
  glm::vec3 lo(1e9f), hi(-1e9f);
  for (const auto& v : model.Vertices) {
    lo = glm::min(lo, v.Position), hi = glm::max(hi, v.Position);
    // The caps lie at z = 0 and z = 4. With a bevel of 1 their corners must have x and y at 1 or
    // 9, and the smaller distance to the two sides is 1 in both cases.
    if (v.Position.z < 1e-3f || v.Position.z > 4 - 1e-3f) {  // on a cap: inset by the bevel
      EXPECT_NEAR(std::min(v.Position.x, 10 - v.Position.x), 1, 1e-3);
      EXPECT_NEAR(std::min(v.Position.y, 10 - v.Position.y), 1, 1e-3);
    }
  }
  // Cap corners start at 1, so a minimum of 0 has to come from vertices between the caps: the
  // bevel cuts into the outline and doesn't shrink the whole shape.
  EXPECT_NEAR(lo.x, 0, 1e-3);
  EXPECT_NEAR(hi.y, 10, 1e-3);
  EXPECT_NEAR(hi.z, 4, 1e-3);
}

// Writes the description's model and reads it back as the show does.
const aiScene* RoundTrip(Assimp::Importer& importer, const std::string& description) {
  // The importer owns the returned scene, so the caller must keep it alive for as long as it uses
  // the scene. A failed read is recorded here and returned as null; callers have to stop on that
  // themselves, because ASSERT can't be used in a function that returns a value.
  Model model = ParseDescription(description, TestGlyphs());
  modelgen::AssignFlatGroups(model);
  std::vector<uint8_t> bytes = modelgen::WriteThreeDs(model);
  // Memory has no file name to tell the format by, hence the "3ds" hint. The flags are 0, so no
  // post-processing step alters the meshes or normals being checked.
  const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), 0, "3ds");
  EXPECT_NE(scene, nullptr) << importer.GetErrorString();
  return scene;
}

TEST(ThreeDsWriter, MaterialsAndTexturesReadBack) {
  Assimp::Importer importer;
  const aiScene* scene =
      RoundTrip(importer,
                "material Plain ambient #102030 diffuse #ff8000 specular #ffffff shininess 40\n"
                "material Badge diffuse #ffffff texture C64BADGE.BMP\n"
                "box Plain from 0 0 0 to 1 1 1\n"
                "decal Badge at 0 0 2 size 4 1\n");
  ASSERT_NE(scene, nullptr);
  // The checks in the loop run just for meshes whose material name matches. Without these flags a
  // lost or renamed material would skip its checks and pass.
  bool sawPlain = false, sawBadge = false;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    const aiMesh* mesh = scene->mMeshes[m];
    const aiMaterial* mat = scene->mMaterials[mesh->mMaterialIndex];
    aiString name, texture;
    mat->Get(AI_MATKEY_NAME, name);
    if (std::string(name.C_Str()) == "Plain") {
      sawPlain = true;
      aiColor3D diffuse;
      mat->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse);
      EXPECT_NEAR(diffuse.r, 1.0f, 0.01f);
      // The green byte 0x80 is 128, about 0.502 as a fraction. The tolerance of 0.01 is wider than
      // one byte step (1/255, about 0.004).
      EXPECT_NEAR(diffuse.g, 128 / 255.0f, 0.01f);
      EXPECT_NEAR(diffuse.b, 0.0f, 0.01f);
      EXPECT_EQ(mesh->mNumFaces, 12u);
    }
    if (std::string(name.C_Str()) == "Badge") {
      sawBadge = true;
      ASSERT_EQ(mat->GetTexture(aiTextureType_DIFFUSE, 0, &texture), AI_SUCCESS);
      EXPECT_STREQ(texture.C_Str(), "C64BADGE.BMP");
      ASSERT_TRUE(mesh->HasTextureCoords(0));
      // The decal's corners carry the picture's corners.
      for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
        float u = mesh->mTextureCoords[0][v].x, w = mesh->mTextureCoords[0][v].y;
        // The decal is centred on x = y = 0, so the sign of a coordinate tells which edge a vertex
        // is on: the corner at (2, -0.5) must carry (1, 0).
        EXPECT_NEAR(u, mesh->mVertices[v].x > 0 ? 1.0f : 0.0f, 1e-5f);
        EXPECT_NEAR(w, mesh->mVertices[v].y > 0 ? 1.0f : 0.0f, 1e-5f);
      }
    }
  }
  EXPECT_TRUE(sawPlain);
  EXPECT_TRUE(sawBadge);
}

TEST(ThreeDsWriter, FlatPartsKeepFaceNormalsAndSmoothPartsBlend) {
  Assimp::Importer importer;
  const aiScene* scene = RoundTrip(importer,
                                   "material Crisp\nmaterial Round\n"
                                   "box Crisp from 0 0 0 to 10 10 10 round 2 steps 1\n"
                                   "cylinder Round at 0 0 20 axis z radius 5 length 4 sides 16 smooth\n");
  ASSERT_NE(scene, nullptr);
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    const aiMesh* mesh = scene->mMeshes[m];
    aiString name;
    scene->mMaterials[mesh->mMaterialIndex]->Get(AI_MATKEY_NAME, name);
    bool crisp = std::string(name.C_Str()) == "Crisp";
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
      const aiFace& face = mesh->mFaces[f];
      aiVector3D a = mesh->mVertices[face.mIndices[0]], b = mesh->mVertices[face.mIndices[1]],
                 c = mesh->mVertices[face.mIndices[2]];
      // On assimp vectors ^ is the cross product and * between two vectors is the dot product.
      // Both normals have length 1, so the products below are cosines; 0.999 allows about 2.6
      // degrees.
      aiVector3D faceNormal = ((b - a) ^ (c - a)).Normalize();
      for (unsigned k = 0; k < 3; ++k) {
        aiVector3D n = mesh->mNormals[face.mIndices[k]];
        if (crisp) {
          EXPECT_GT(n * faceNormal, 0.999f) << "a bevelled box's faces stay flat";
        } else if (std::abs(faceNormal.z) < 0.5f) {
          // Cylinder side: normals point out from the axis (a face's own normal is 11 degrees off).
          aiVector3D p = mesh->mVertices[face.mIndices[k]];
          // The axis runs along z through x = y = 0, so dropping z from the position leaves the
          // direction away from the axis. With 16 sides a face's own normal is 11.25 degrees off
          // at its corners, a cosine of 0.981; the limit of 0.99 therefore fails if the side was
          // left flat.
          aiVector3D radial = aiVector3D(p.x, p.y, 0).Normalize();
          EXPECT_GT(n * radial, 0.99f);
        } else {
          EXPECT_GT(n * faceNormal, 0.999f) << "a cylinder's caps stay flat";
        }
      }
    }
  }
}

TEST(ThreeDsWriter, BigModelsAreSplitWithinThe16BitCounts) {
  Assimp::Importer importer;
  // 16 x 16 x 2 x 6 x 16 faces... a torus of 400 x 100 sides has 80 000 triangles.
  const aiScene* scene = RoundTrip(importer,
                                   "material M\ntorus M at 0 0 0 radius 100 10 sides 128 64\n"
                                   "torus M at 0 0 0 radius 100 10 sides 128 64 repeat 4 0 0 30\n");
  ASSERT_NE(scene, nullptr);
  size_t faces = 0;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) faces += scene->mMeshes[m]->mNumFaces;
  // One torus plus four repeated ones, with 128 * 64 * 2 = 16384 triangles in each, make 81920.
  // That is more than a 16-bit count can hold (65535), so the model must arrive in several meshes
  // with no triangle lost.
  EXPECT_EQ(faces, 5u * 128 * 64 * 2);
  EXPECT_GT(scene->mNumMeshes, 1u);
}

}  // namespace
