// Extruded 3D text: glyph outlines from FreeType, flattened, the faces tessellated by the GLU
// tessellator (non-zero winding, as TrueType fills), the sides built from the contours.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <GL/glu.h>

#include <array>
#include <cmath>
#include <list>

#include "scene/MeshData.h"

namespace scene {

namespace {

// Dividing by this makes one em 1.0: an advance of 2048 becomes 0.5. It must match the size passed
// to FT_Set_Char_Size.
constexpr float kUnitsPerEm = 64.0f * 64.0f;  // char size 64 px in 26.6 fixed point

using Contour = std::vector<glm::dvec2>;

// State shared by the FreeType callbacks over the whole text. Pen is the last point reached, where
// the next curve starts; OffsetX is the sum of the advances so far, in ems, and places the current
// glyph.
struct Outline {
  std::vector<Contour> Contours;
  glm::dvec2 Pen{0};
  double OffsetX = 0;
};

glm::dvec2 Point(const FT_Vector* v, const Outline& o) {
  return {(static_cast<double>(v->x) / kUnitsPerEm) + o.OffsetX, static_cast<double>(v->y) / kUnitsPerEm};
}

// Starts a new contour. Returning 0, as all four callbacks do, tells FreeType to go on.
int MoveTo(const FT_Vector* to, void* user) {
  auto* o = static_cast<Outline*>(user);
  o->Contours.emplace_back();
  o->Pen = Point(to, *o);
  o->Contours.back().push_back(o->Pen);
  return 0;
}
int LineTo(const FT_Vector* to, void* user) {
  auto* o = static_cast<Outline*>(user);
  if (o->Contours.empty()) o->Contours.emplace_back();
  o->Pen = Point(to, *o);
  o->Contours.back().push_back(o->Pen);
  return 0;
}
int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* o = static_cast<Outline*>(user);
  if (o->Contours.empty()) o->Contours.emplace_back();
  glm::dvec2 p0 = o->Pen, p1 = Point(control, *o), p2 = Point(to, *o);
  // Four chords per curve. i starts at 1 because the start point is already stored, and t = 1
  // lands exactly on p2. For (0,0), (1,0), (1,1) the point at t = 0.5 is (0.75, 0.25).
  for (int i = 1; i <= 4; ++i) {
    double t = i / 4.0;
    o->Contours.back().push_back((1 - t) * (1 - t) * p0 + 2 * (1 - t) * t * p1 + t * t * p2);
  }
  o->Pen = p2;
  return 0;
}
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* o = static_cast<Outline*>(user);
  if (o->Contours.empty()) o->Contours.emplace_back();
  glm::dvec2 p0 = o->Pen, p1 = Point(c1, *o), p2 = Point(c2, *o), p3 = Point(to, *o);
  for (int i = 1; i <= 6; ++i) {
    double t = i / 6.0, u = 1 - t;
    o->Contours.back().push_back(u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3);
  }
  o->Pen = p3;
  return 0;
}

// Collects the tessellator's triangles (the edge-flag callback forces plain triangles).
struct Tess {
  std::vector<glm::dvec2> Triangles;
  std::list<std::array<GLdouble, 3>> Extra;  // vertices made by the combine callback
  GLenum Error = 0;
};

// data is the pointer handed to gluTessVertex or the one TessCombine returned; z is 0 throughout
// and dropped.
void TessVertex(void* data, void* user) {
  const auto* v = static_cast<const GLdouble*>(data);
  static_cast<Tess*>(user)->Triangles.emplace_back(v[0], v[1]);
}
// Called where contours cross or points merge. The new vertex must stay at its address until the
// tessellator is done, hence a list, whose elements do not move as it grows.
void TessCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* user) {
  auto* t = static_cast<Tess*>(user);
  t->Extra.push_back({coords[0], coords[1], coords[2]});
  *out = t->Extra.back().data();
}
// Empty on purpose: registering it is what matters, since fans or strips would break the reading
// of Triangles in threes.
void TessEdgeFlag(GLboolean, void*) {}
// Just records the code; MakeExtrudedText throws after the tessellator is deleted.
void TessError(GLenum error, void* user) {
  static_cast<Tess*>(user)->Error = error;
}

}  // namespace

// Sizes are in ems: the baseline is y = 0, the front face lies at z = 0 and the back at
// -extrusion. Throws Error when the font cannot be read or the outline cannot be tessellated.
MeshData MakeExtrudedText(const std::string& text, const std::string& fontFile, float extrusion,
                          TGLTextHorzAdjust adjust) {
  MeshData mesh;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library)) throw Error("FreeType cannot start");
  FT_Face face = nullptr;
  if (FT_New_Face(library, fontFile.c_str(), 0, &face) || FT_Set_Char_Size(face, 64 * 64, 0, 72, 72)) {
    // Also releases a face that opened but could not be sized.
    FT_Done_FreeType(library);
    throw Error("cannot read font " + fontFile);
  }
  Outline outline;
  FT_Outline_Funcs funcs{MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
  for (unsigned char c : text) {
    // Works byte by byte: each byte from 0x80 up becomes '?', so a two-byte UTF-8 character shows
    // as two. A glyph that fails to load takes no space.
    if (FT_Load_Char(face, c < 0x80 ? c : '?', FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING)) continue;
    if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
      FT_Outline_Decompose(&face->glyph->outline, &funcs, &outline);
    // Runs for glyphs without contours too, so a space still moves the next letter on.
    outline.OffsetX += static_cast<double>(face->glyph->advance.x) / kUnitsPerEm;
  }
  double width = outline.OffsetX;
  FT_Done_Face(face);
  FT_Done_FreeType(library);

  // For a width of 2 the shift is -1 when centred and -2 when right-aligned.
  double shift = adjust == haCenter ? -width / 2 : adjust == haRight ? -width : 0;
  for (Contour& contour : outline.Contours) {
    for (glm::dvec2& p : contour) p.x += shift;
    // Drops a closing point that repeats the first; the side loop closes the contour by itself.
    if (contour.size() > 1 && contour.front() == contour.back()) contour.pop_back();
  }

  // Front and back faces.
  Tess tess;
  GLUtesselator* tesselator = gluNewTess();
  if (!tesselator) throw Error("no tessellator");
  gluTessProperty(tesselator, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
  gluTessNormal(tesselator, 0, 0, 1);
  gluTessCallback(tesselator, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(TessVertex));
  gluTessCallback(tesselator, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(TessCombine));
  gluTessCallback(tesselator, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(TessEdgeFlag));
  gluTessCallback(tesselator, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(TessError));
  // The tessellator keeps pointers to these coordinates until gluTessEndPolygon, so they need
  // stable addresses; a growing vector would move them.
  std::list<std::array<GLdouble, 3>> points;
  // &tess comes back as the last argument of every _DATA callback.
  gluTessBeginPolygon(tesselator, &tess);
  for (const Contour& contour : outline.Contours) {
    if (contour.size() < 3) continue;
    gluTessBeginContour(tesselator);
    for (const glm::dvec2& p : contour) {
      points.push_back({p.x, p.y, 0});
      gluTessVertex(tesselator, points.back().data(), points.back().data());
    }
    gluTessEndContour(tesselator);
  }
  gluTessEndPolygon(tesselator);
  gluDeleteTess(tesselator);
  if (tess.Error) throw Error("text outline cannot be tessellated");

  // The tessellator's winding follows the outline; orient every triangle explicitly.
  for (size_t i = 0; i + 2 < tess.Triangles.size(); i += 3) {
    glm::dvec2 a = tess.Triangles[i], b = tess.Triangles[i + 1], c = tess.Triangles[i + 2];
    // Twice the signed area: (0,0), (0,1), (1,0) gives -1, so b and c are swapped and the front
    // runs counter-clockwise seen from +z. The back face takes a, c, b to face the other way.
    double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (area < 0) std::swap(b, c);
    uint32_t base = static_cast<uint32_t>(mesh.Vertices.size());
    for (const glm::dvec2& p : {a, b, c}) mesh.Vertices.push_back({{p.x, p.y, 0}, {0, 0, 1}, {p.x, p.y}});
    for (const glm::dvec2& p : {a, c, b})
      mesh.Vertices.push_back({{p.x, p.y, -extrusion}, {0, 0, -1}, {p.x, p.y}});
    for (uint32_t k = 0; k < 6; ++k) mesh.Indices.push_back(base + k);
  }

  // Sides: one quad per contour edge, its normal pointing out of the filled area. TrueType
  // outer contours run clockwise, so the outward normal of edge (p, q) is (dy, -dx).
  for (const Contour& contour : outline.Contours) {
    size_t n = contour.size();
    if (n < 2) continue;
    for (size_t i = 0; i < n; ++i) {
      glm::dvec2 p = contour[i], q = contour[(i + 1) % n];
      glm::dvec2 d = q - p;
      double len = std::sqrt(d.x * d.x + d.y * d.y);
      // Coinciding points have no direction, and dividing by len would fail.
      if (len < 1e-9) continue;
      glm::vec3 normal(d.y / len, -d.x / len, 0);
      // Every edge gets four vertices of its own, so neighbouring quads do not share normals and
      // curves show flat facets.
      uint32_t base = static_cast<uint32_t>(mesh.Vertices.size());
      mesh.Vertices.push_back({{p.x, p.y, 0}, normal, {0, 0}});
      mesh.Vertices.push_back({{q.x, q.y, 0}, normal, {1, 0}});
      mesh.Vertices.push_back({{q.x, q.y, -extrusion}, normal, {1, 1}});
      mesh.Vertices.push_back({{p.x, p.y, -extrusion}, normal, {0, 1}});
      for (uint32_t k : {0u, 2u, 1u, 0u, 3u, 2u}) mesh.Indices.push_back(base + k);
    }
  }
  return mesh;
}

}  // namespace scene
