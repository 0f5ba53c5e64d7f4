/*
 * Builds the bytes of a 3DS file in memory and returns them; saving them is up to the caller. The
 * format is a tree of chunks, and a parent copies a child's bytes when it is added, so the tree is
 * built from the leaves up. Numbers are copied as they lie in memory, which matches the format on
 * little-endian machines.
 */
#pragma once
// Writes small 3DS files for tests: materials (colours, shininess, texture) and triangle meshes.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace scenetest {

struct Material3ds {
  std::string Name;
  std::array<uint8_t, 3> Ambient{0, 0, 0}, Diffuse{200, 200, 200}, Specular{0, 0, 0};
  uint16_t ShininessPercent = 0;
  std::string Texture;  // empty: none
};

// Faces index into Vertices. Counts and indices are 16 bits wide in the file, so a mesh must stay
// within 65535 vertices and as many faces.
struct Mesh3ds {
  std::string Name;
  std::vector<glm::vec3> Vertices;
  std::vector<glm::vec2> UV;  // empty or one per vertex
  std::vector<std::array<uint16_t, 3>> Faces;
  std::string Material;
};

// A 2-byte id, a 4-byte length that includes these 6 header bytes, then the contents.
// Chunk(0xA100).U16(3) is 8 bytes long and its length field says 8.
class Chunk {
 public:
  explicit Chunk(uint16_t id) { U16(id), U32(0); }
  Chunk& U16(uint16_t v) { return Raw(&v, 2); }
  Chunk& U32(uint32_t v) { return Raw(&v, 4); }
  Chunk& F32(float v) { return Raw(&v, 4); }
  // The extra byte is the terminating zero that ends a string in the file.
  Chunk& Str(const std::string& s) { return Raw(s.c_str(), s.size() + 1); }
  Chunk& Add(const Chunk& child) { return Raw(child.Bytes().data(), child.Bytes().size()); }
  Chunk& Raw(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    FBytes.insert(FBytes.end(), b, b + n);
    uint32_t size = static_cast<uint32_t>(FBytes.size());
    // While the constructor writes the id only 2 bytes exist, and storing the length then would
    // run past the end.
    if (size >= 6) std::memcpy(FBytes.data() + 2, &size, 4);  // the header's length field
    return *this;
  }
  const std::vector<uint8_t>& Bytes() const { return FBytes; }

 private:
  std::vector<uint8_t> FBytes;
};

inline Chunk Color24(std::array<uint8_t, 3> c) {
  return Chunk(0x0011).Raw(c.data(), 3);
}

inline std::vector<uint8_t> Write3ds(const std::vector<Material3ds>& materials,
                                     const std::vector<Mesh3ds>& meshes) {
  Chunk editor(0x3D3D);
  editor.Add(Chunk(0x3D3E).U32(3));
  for (const Material3ds& m : materials) {
    Chunk entry(0xAFFF);
    entry.Add(Chunk(0xA000).Str(m.Name));
    entry.Add(Chunk(0xA010).Add(Color24(m.Ambient)));
    entry.Add(Chunk(0xA020).Add(Color24(m.Diffuse)));
    entry.Add(Chunk(0xA030).Add(Color24(m.Specular)));
    entry.Add(Chunk(0xA040).Add(Chunk(0x0030).U16(m.ShininessPercent)));
    entry.Add(Chunk(0xA100).U16(3));  // Phong shading
    if (!m.Texture.empty())
      entry.Add(Chunk(0xA200).Add(Chunk(0x0030).U16(100)).Add(Chunk(0xA300).Str(m.Texture)));
    editor.Add(entry);
  }
  for (const Mesh3ds& mesh : meshes) {
    Chunk vertices(0x4110);
    vertices.U16(static_cast<uint16_t>(mesh.Vertices.size()));
    for (const glm::vec3& v : mesh.Vertices) vertices.F32(v.x).F32(v.y).F32(v.z);
    Chunk faces(0x4120);
    faces.U16(static_cast<uint16_t>(mesh.Faces.size()));
    for (const auto& f : mesh.Faces) faces.U16(f[0]).U16(f[1]).U16(f[2]).U16(7);
    // The material group is a child chunk, so it must follow all face records. It lists every
    // face, giving the whole mesh one material.
    if (!mesh.Material.empty()) {
      Chunk group(0x4130);
      group.Str(mesh.Material).U16(static_cast<uint16_t>(mesh.Faces.size()));
      for (size_t i = 0; i < mesh.Faces.size(); ++i) group.U16(static_cast<uint16_t>(i));
      faces.Add(group);
    }
    Chunk trimesh(0x4100);
    trimesh.Add(vertices);
    if (!mesh.UV.empty()) {
      Chunk uv(0x4140);
      uv.U16(static_cast<uint16_t>(mesh.UV.size()));
      for (const glm::vec2& t : mesh.UV) uv.F32(t.x).F32(t.y);
      trimesh.Add(uv);
    }
    trimesh.Add(faces);
    editor.Add(Chunk(0x4000).Str(mesh.Name).Add(trimesh));
  }
  Chunk main(0x4D4D);
  main.Add(Chunk(0x0002).U32(3)).Add(editor);
  return main.Bytes();
}

// An axis-aligned box of 12 triangles, faces wound counter-clockwise seen from outside.
inline Mesh3ds Box(const std::string& name, glm::vec3 lo, glm::vec3 hi, const std::string& material) {
  Mesh3ds m{name, {}, {}, {}, material};
  // The bits of a corner number choose hi over lo: 4 for x, 2 for y, 1 for z, so corner 6 is
  // (hi.x, hi.y, lo.z). The winding holds only while lo is below hi on each axis.
  const int corners[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                             {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  for (int f = 0; f < 6; ++f) {
    // Each side gets its own four vertices, 24 in all, so that each can carry the full texture
    // square.
    uint16_t base = static_cast<uint16_t>(m.Vertices.size());
    for (int k = 0; k < 4; ++k) {
      int c = corners[f][k];
      m.Vertices.push_back({c & 4 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 1 ? hi.z : lo.z});
      m.UV.push_back({k == 1 || k == 2 ? 1.0f : 0.0f, k >= 2 ? 1.0f : 0.0f});
    }
    m.Faces.push_back({base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2)});
    m.Faces.push_back({base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)});
  }
  return m;
}

}  // namespace scenetest
