// Free-form meshes from model files (3DS) through assimp, with materials shared by name in the
// object's material library.
#include <algorithm>
#include <fstream>
#include <iterator>

#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <assimp/Importer.hpp>

#include "scene/GLObjects.h"

namespace {

// The key, type and index are the three arguments an AI_MATKEY macro expands to. The file's alpha
// is dropped, as opacity is a separate property.
TColor ColorOf(const aiMaterial* m, const char* key, unsigned type, unsigned index, TColor fallback) {
  aiColor4D c;
  if (m->Get(key, type, index, c) == AI_SUCCESS) return {c.r, c.g, c.b, 1.0f};
  return fallback;
}

// The library material for a material of the file: the library's own when it has one of that
// name, otherwise a new one with the file's colours, shininess and texture.
TGLLibMaterial* ShareMaterial(const aiMaterial* m, TGLMaterialLibrary& library, bool ignoreMissingTextures) {
  aiString name;
  m->Get(AI_MATKEY_NAME, name);
  std::string materialName = name.C_Str();
  // An existing material is returned untouched, so settings made in the library before loading win
  // over the file's, and meshes naming the same material share one entry.
  if (TGLLibMaterial* existing = library.LibMaterialByName(materialName)) return existing;

  TGLLibMaterial* lib = library.AddOrGet(materialName);
  TGLFaceProperties& face = lib->Material.FrontProperties;
  face.Ambient = ColorOf(m, AI_MATKEY_COLOR_AMBIENT, face.Ambient);
  face.Diffuse = ColorOf(m, AI_MATKEY_COLOR_DIFFUSE, face.Diffuse);
  face.Specular = ColorOf(m, AI_MATKEY_COLOR_SPECULAR, face.Specular);
  float shininess = 0;
  // The file gives shininess in percent (read only for Phong-shaded materials); GL's exponent runs to 128.
  if (m->Get(AI_MATKEY_SHININESS, shininess) == AI_SUCCESS)
    face.Shininess = std::clamp(shininess * 1.28f, 0.0f, 128.0f);
  float opacity = 1;
  // This has to follow the diffuse colour, whose assignment sets alpha to 1. Only an opacity below
  // 1 turns blending on, so solid materials stay in the opaque pass.
  if (m->Get(AI_MATKEY_OPACITY, opacity) == AI_SUCCESS && opacity < 1) {
    face.Diffuse.a = std::clamp(opacity, 0.0f, 1.0f);
    lib->Material.BlendingMode = bmTransparency;
  }

  aiString texture;
  if (m->GetTexture(aiTextureType_DIFFUSE, 0, &texture) == AI_SUCCESS && texture.length > 0) {
    // An empty path is thrown as an error inside the try, so a texture that is not found and one
    // that cannot be read obey the same ignoreMissingTextures choice.
    std::string path = library.FindTextureFile(texture.C_Str());
    try {
      if (path.empty()) throw scene::Error(std::string("texture not found: ") + texture.C_Str());
      lib->Material.Texture.Image.LoadFromFile(path);
      // Reached only when the picture has loaded; an ignored failure leaves these settings as they
      // were.
      lib->Material.Texture.Disabled = false;
      lib->Material.Texture.TextureMode = tmModulate;
    } catch (const scene::Error&) {
      if (!ignoreMissingTextures) throw;
    }
  }
  return lib;
}

}  // namespace

void TGLFreeForm::LoadFromMemory(const uint8_t* data, size_t size, const std::string& fileName) {
  if (!data || size == 0) throw scene::Error("model " + fileName + ": empty");
  // The extension tells assimp the format, since a memory block has no name: "Car.3DS" gives
  // "3ds", and a name without a dot gives an empty hint.
  std::string hint = fileName.substr(
      fileName.find_last_of('.') == std::string::npos ? fileName.size() : fileName.find_last_of('.') + 1);
  std::transform(hint.begin(), hint.end(), hint.begin(), [](unsigned char c) { return std::tolower(c); });
  // The importer owns the scene it returns, so everything kept is copied into TMeshObject before
  // it goes out of scope.
  Assimp::Importer importer;
  const aiScene* model =
      importer.ReadFileFromMemory(data, size,
                                  aiProcess_Triangulate | aiProcess_GenSmoothNormals | aiProcess_SortByPType |
                                      aiProcess_FindInvalidData | aiProcess_ValidateDataStructure,
                                  hint.c_str());
  if (!model || !model->mRootNode || (model->mFlags & AI_SCENE_FLAGS_INCOMPLETE))
    throw scene::Error("model " + fileName + ": " + importer.GetErrorString());
  // The reader turns the file's Z-up axes into Y-up at the root; the object's own direction and
  // up do that here, so the vertices keep the file's coordinates.
  const_cast<aiScene*>(model)->mRootNode->mTransformation = aiMatrix4x4();
  // Flattening the node tree bakes each node's matrix into its vertices, so it must wait until the
  // root's matrix is reset. After it the loop below can read the meshes without walking the nodes.
  model = importer.ApplyPostProcessing(aiProcess_PreTransformVertices);
  if (!model) throw scene::Error("model " + fileName + ": " + importer.GetErrorString());

  // Filled aside and moved in at the end, so a bad face throws while the object still has its
  // former meshes.
  std::vector<TMeshObject> meshes;
  for (unsigned i = 0; i < model->mNumMeshes; ++i) {
    const aiMesh* in = model->mMeshes[i];
    if (!(in->mPrimitiveTypes & aiPrimitiveType_TRIANGLE) || in->mNumVertices == 0) continue;
    TMeshObject out;
    out.Name = in->mName.C_Str();
    out.Vertices.reserve(in->mNumVertices);
    for (unsigned v = 0; v < in->mNumVertices; ++v) {
      out.Vertices.emplace_back(in->mVertices[v].x, in->mVertices[v].y, in->mVertices[v].z);
      out.Normals.push_back(in->mNormals ? TVector3(in->mNormals[v].x, in->mNormals[v].y, in->mNormals[v].z)
                                         : TVector3(0, 0, 1));
      if (in->mTextureCoords[0])
        out.TexCoords.emplace_back(in->mTextureCoords[0][v].x, in->mTextureCoords[0][v].y);
    }
    for (unsigned f = 0; f < in->mNumFaces; ++f) {
      const aiFace& face = in->mFaces[f];
      if (face.mNumIndices != 3) continue;
      for (int k = 0; k < 3; ++k) {
        // Indices end up in a GPU index buffer, where one past the last vertex would read outside
        // the vertex data.
        if (face.mIndices[k] >= in->mNumVertices) throw scene::Error("model " + fileName + ": bad face");
        out.Indices.push_back(face.mIndices[k]);
      }
    }
    if (MaterialLibrary && in->mMaterialIndex < model->mNumMaterials)
      out.LibMaterial =
          ShareMaterial(model->mMaterials[in->mMaterialIndex], *MaterialLibrary, IgnoreMissingTextures);
    meshes.push_back(std::move(out));
  }
  MeshObjects = std::move(meshes);
  // The renderer compares this number with the one it uploaded and sends the meshes again when
  // they differ.
  ++MeshVersion;
  if (AutoCentering) ApplyAutoCentering();
}

void TGLFreeForm::LoadFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw scene::Error("model: cannot open " + path);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LoadFromMemory(bytes.data(), bytes.size(), path);
}

// Moves all meshes by one common shift, so their places relative to each other are kept.
void TGLFreeForm::ApplyAutoCentering() {
  TVector3 lo(1e30f), hi(-1e30f), sum(0);
  double count = 0;
  for (const TMeshObject& mesh : MeshObjects)
    for (const TVector3& v : mesh.Vertices) {
      lo = glm::min(lo, v);
      hi = glm::max(hi, v);
      sum += v;
      ++count;
    }
  // Without vertices the box still holds its inverted start values and the average would divide by
  // zero.
  if (count == 0) return;
  // The barycentre is the plain average of the vertices, so densely modelled parts pull it: x
  // values 0, 0, 0 and 8 give 2, while the middle of the box is 4.
  TVector3 centre = (AutoCentering & macUseBarycenter) ? sum / static_cast<float>(count) : (lo + hi) * 0.5f;
  TVector3 shift(AutoCentering & macCenterX ? centre.x : 0, AutoCentering & macCenterY ? centre.y : 0,
                 AutoCentering & macCenterZ ? centre.z : 0);
  for (TMeshObject& mesh : MeshObjects)
    for (TVector3& v : mesh.Vertices) v -= shift;
  ++MeshVersion;
}
