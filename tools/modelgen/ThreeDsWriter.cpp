/*
 * Builds the file in memory as nested chunks, each an id, a 32-bit length and a body that may hold
 * further chunks. ChunkStream keeps track of the nesting, so every Begin needs its End, innermost
 * first. WriteThreeDs puts out the materials, then gathers the triangles of each material into
 * batches and hands each batch to WriteObject, which renumbers the vertices to fit 16-bit indices.
 */
#include "tools/modelgen/ThreeDsWriter.h"

#include <algorithm>
#include <bit>
#include <map>

#include "platform/LittleEndian.h"

namespace modelgen {

namespace {

// Chunk identifiers of the 3DS format.
enum : uint16_t {
  ChunkMain = 0x4D4D,
  ChunkVersion = 0x0002,
  ChunkEditor = 0x3D3D,
  ChunkMeshVersion = 0x3D3E,
  ChunkMasterScale = 0x0100,
  ChunkMaterial = 0xAFFF,
  ChunkMaterialName = 0xA000,
  ChunkAmbient = 0xA010,
  ChunkDiffuse = 0xA020,
  ChunkSpecular = 0xA030,
  ChunkShininess = 0xA040,
  ChunkShininessStrength = 0xA041,
  ChunkShading = 0xA100,
  ChunkTextureMap = 0xA200,
  ChunkMapFile = 0xA300,
  ChunkColorBytes = 0x0011,
  ChunkPercentInt = 0x0030,
  ChunkObject = 0x4000,
  ChunkTriMesh = 0x4100,
  ChunkVertices = 0x4110,
  ChunkFaces = 0x4120,
  ChunkFaceMaterial = 0x4130,
  ChunkUvs = 0x4140,
  ChunkSmoothing = 0x4150,
  ChunkLocalAxes = 0x4160,
};

class ChunkStream {
 public:
  void Begin(uint16_t id) {
    Open.push_back(Bytes.size());
    U16(id);
    U32(0);  // length, patched by End
  }
  // Closes the innermost open chunk. The length counts from the chunk's own id and takes in nested
  // chunks: one that holds a single U16 gets 2 + 4 + 2 = 8. The + 2 skips the id to reach the
  // length field.
  void End() {
    size_t start = Open.back();
    Open.pop_back();
    uint32_t length = uint32_t(Bytes.size() - start);
    platform::PutLittleEndian(Bytes, start + 2, length, 4);
  }
  void U8(uint8_t v) { Bytes.push_back(v); }
  void U16(uint16_t v) { platform::AppendLittleEndian(Bytes, v, 2); }
  void U32(uint32_t v) { platform::AppendLittleEndian(Bytes, v, 4); }
  void F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
  void Text(const std::string& s) {
    Bytes.insert(Bytes.end(), s.begin(), s.end());
    U8(0);
  }
  std::vector<uint8_t> Bytes;

 private:
  // Start offsets of the chunks still open, innermost last. Offsets stay valid when Bytes grows
  // and moves, where pointers would not.
  std::vector<size_t> Open;
};

// Rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128. Clamping first keeps the cast within a
// byte.
uint8_t ToByte(float v) {
  return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

void WriteColor(ChunkStream& s, uint16_t id, glm::vec3 c) {
  s.Begin(id);
  s.Begin(ChunkColorBytes);
  s.U8(ToByte(c.r));
  s.U8(ToByte(c.g));
  s.U8(ToByte(c.b));
  s.End();
  s.End();
}

void WritePercent(ChunkStream& s, uint16_t id, int percent) {
  s.Begin(id);
  s.Begin(ChunkPercentInt);
  // Clamped before the cast, since a negative percentage would wrap to a large unsigned value.
  s.U16(uint16_t(std::clamp(percent, 0, 100)));
  s.End();
  s.End();
}

void WriteMaterial(ChunkStream& s, const Material& m) {
  s.Begin(ChunkMaterial);
  s.Begin(ChunkMaterialName);
  s.Text(m.Name);
  s.End();
  WriteColor(s, ChunkAmbient, m.Ambient);
  WriteColor(s, ChunkDiffuse, m.Diffuse);
  WriteColor(s, ChunkSpecular, m.Specular);
  WritePercent(s, ChunkShininess, m.Shininess);
  WritePercent(s, ChunkShininessStrength, m.ShininessStrength);
  s.Begin(ChunkShading);
  s.U16(3);  // Phong
  s.End();
  if (!m.Texture.empty()) {
    s.Begin(ChunkTextureMap);
    WritePercent(s, ChunkPercentInt, 100);
    s.Begin(ChunkMapFile);
    s.Text(m.Texture);
    s.End();
    s.End();
  }
  s.End();
}

// One object: the given triangles of one material with their own compact vertex list.
void WriteObject(ChunkStream& s, const Model& model, const std::string& name,
                 const std::vector<Triangle>& faces, bool withUvs) {
  // remap takes a model vertex index to its place in this object, order takes it back. Triangles
  // (5, 9, 2) and (9, 2, 4) give order 5, 9, 2, 4, and the second is written as 1, 2, 3.
  std::map<uint32_t, uint16_t> remap;
  std::vector<uint32_t> order;
  for (const Triangle& t : faces)
    for (uint32_t v : {t.A, t.B, t.C})
      if (remap.emplace(v, uint16_t(order.size())).second) order.push_back(v);

  s.Begin(ChunkObject);
  s.Text(name);
  s.Begin(ChunkTriMesh);
  s.Begin(ChunkVertices);
  s.U16(uint16_t(order.size()));
  for (uint32_t v : order) {
    const glm::vec3& p = model.Vertices[v].Position;
    s.F32(p.x);
    s.F32(p.y);
    s.F32(p.z);
  }
  s.End();
  if (withUvs) {
    s.Begin(ChunkUvs);
    s.U16(uint16_t(order.size()));
    for (uint32_t v : order) {
      s.F32(model.Vertices[v].Uv.x);
      s.F32(model.Vertices[v].Uv.y);
    }
    s.End();
  }
  s.Begin(ChunkLocalAxes);  // identity: the vertices are already where they belong
  // Three unit axes, then a zero origin.
  const float axes[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  for (float f : axes) s.F32(f);
  s.End();
  s.Begin(ChunkFaces);
  s.U16(uint16_t(faces.size()));
  for (const Triangle& t : faces) {
    s.U16(remap[t.A]);
    s.U16(remap[t.B]);
    s.U16(remap[t.C]);
    s.U16(0x0007);  // all three edges visible
  }
  // The material and smoothing chunks nest inside the face chunk, which is why that one is still
  // open here.
  s.Begin(ChunkFaceMaterial);
  // Faces name their material by text, so this must match what WriteMaterial wrote. The first face
  // speaks for all because a batch holds one material; faces must not be empty.
  s.Text(model.Materials[faces.front().Material].Name);
  s.U16(uint16_t(faces.size()));
  for (size_t i = 0; i < faces.size(); ++i) s.U16(uint16_t(i));
  s.End();
  s.Begin(ChunkSmoothing);
  // One 32-bit mask per face, in the order of the face list and without a count of its own.
  for (const Triangle& t : faces) s.U32(t.SmoothGroups);
  s.End();
  s.End();  // faces
  s.End();  // tri mesh
  s.End();  // object
}

}  // namespace

std::vector<uint8_t> WriteThreeDs(const Model& model) {
  ChunkStream s;
  s.Begin(ChunkMain);
  s.Begin(ChunkVersion);
  s.U32(3);
  s.End();
  s.Begin(ChunkEditor);
  s.Begin(ChunkMeshVersion);
  s.U32(3);
  s.End();
  for (const Material& m : model.Materials) WriteMaterial(s, m);
  s.Begin(ChunkMasterScale);
  s.F32(1.0f);
  s.End();
  // Faces grouped by material; a group is cut where its vertices would pass 16 bits.
  constexpr size_t Limit = 60000;
  for (size_t m = 0; m < model.Materials.size(); ++m) {
    std::vector<Triangle> faces;
    int part = 0;
    size_t vertexEstimate = 0;
    // Writes the gathered batch and starts a new one. A material without triangles reaches this
    // with an empty batch and gets no object.
    auto flush = [&]() {
      if (faces.empty()) return;
      // Object names hold at most ten characters; the indices keep them apart.
      std::string name = model.Materials[m].Name.substr(0, 4) + "_" + std::to_string(m % 100) + "_" +
                         std::to_string(part++ % 10);
      WriteObject(s, model, name, faces, !model.Materials[m].Texture.empty());
      faces.clear();
      vertexEstimate = 0;
    };
    for (const Triangle& t : model.Triangles) {
      if (t.Material != m) continue;
      // Each face counts as three new vertices, though WriteObject merges shared ones, so the
      // estimate can't fall short. The vertex test cuts first, after 20000 faces.
      if (faces.size() + 1 > Limit || vertexEstimate + 3 > Limit) flush();
      faces.push_back(t);
      vertexEstimate += 3;
    }
    flush();
  }
  s.End();  // editor
  s.End();  // main
  // Bytes is a member of s, so without the move the return would copy it.
  return std::move(s.Bytes);
}

}  // namespace modelgen
