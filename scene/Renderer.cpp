// The renderer: collects the visible objects, draws opaque objects, the mirrors' reflections,
// blended objects in scene order, cel outlines, and the HUD.
#include "scene/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "scene/Coverage.h"
#include "scene/FontAtlas.h"
#include "scene/GLHandle.h"
#include "scene/GLScene.h"
#include "scene/GpuMesh.h"
#include "scene/MeshData.h"
#include "scene/MirrorGeometry.h"
#include "scene/Shaders.h"

namespace scene {

namespace {

constexpr int kMaxLights = 8;
constexpr float kHudWidth = 1024, kHudHeight = 768;

struct GpuTexture {
  GLTexture Id;
  int Width = 0, Height = 0;
  uint64_t Version = ~0ull;
};

struct FreeFormGpu {
  uint64_t Version = ~0ull;
  std::vector<GpuMesh> Meshes;
};

struct TextGpu {
  std::string Text;
  float Extrusion = -1;
  bool Bold = false;
  TGLTextHorzAdjust Adjust = haLeft;
  GpuMesh Mesh;
};

struct Item {
  TGLBaseSceneObject* Object;
  glm::mat4 World;
};

struct SurfaceUniforms {
  GLint Model, View, Projection, NormalMatrix, ClipPlanes, Ambient, Diffuse, Specular, Emission, Shininess,
      SceneAmbient, LightCount, LightPosition, LightAmbient, LightDiffuse, LightSpecular, LightAttenuation,
      Texture, TextureTransform, Brightness;
};

// One compiled combination of surface features, made when first needed. Pass is the render
// pass whose view, projection, clip plane and lights it holds.
struct SurfaceProgram {
  GLProgram Id;
  SurfaceUniforms U{};
  unsigned Pass = 0;
};

SurfaceUniforms SurfaceUniformsOf(GLuint program) {
  auto u = [program](const char* name) { return glGetUniformLocation(program, name); };
  return {u("uModel"),
          u("uView"),
          u("uProjection"),
          u("uNormalMatrix"),
          u("uClipPlanes"),
          u("uAmbient"),
          u("uDiffuse"),
          u("uSpecular"),
          u("uEmission"),
          u("uShininess"),
          u("uSceneAmbient"),
          u("uLightCount"),
          u("uLightPosition"),
          u("uLightAmbient"),
          u("uLightDiffuse"),
          u("uLightSpecular"),
          u("uLightAttenuation"),
          u("uTexture"),
          u("uTextureTransform"),
          u("uBrightness")};
}

struct OutlineUniforms {
  GLint Model, View, Projection, NormalMatrix, ClipPlanes, Pixel, Color;
};

// The texture a material draws with: its first enabled extra texture, else its own.
const TGLTexture* ActiveTexture(const TGLMaterial& m, glm::vec4& transform) {
  for (const TGLTextureExItem& item : m.TextureEx)
    if (item.Texture.Enabled()) {
      transform = {item.TextureScale.x, item.TextureScale.y, item.TextureOffset.x, item.TextureOffset.y};
      return &item.Texture;
    }
  return m.Texture.Enabled() ? &m.Texture : nullptr;
}

// The surface program a material draws with, lit unless the object is drawn unlit.
unsigned FeaturesOf(const TGLMaterial& m, bool unlit) {
  glm::vec4 transform;
  const TGLTexture* texture = ActiveTexture(m, transform);
  unsigned features = unlit ? 0u : m.Shader ? kSurfaceLit | kSurfaceCel : kSurfaceLit;
  if (texture) {
    features |= texture->TextureMode == tmReplace ? kSurfaceReplace : kSurfaceModulate;
    if (texture->MappingMode == tmmCubeMapReflection) features |= kSurfaceReflection;
  }
  return features;
}

}  // namespace

struct Renderer::State {
  SurfaceProgram Surfaces[kSurfaceFeatureCombinations];
  SurfaceProgram* Current = nullptr;  // the surface program in use, null after another program
  unsigned Pass = 0;
  const TGLScene* Prepared = nullptr;
  GLProgram Outline;
  OutlineUniforms O{};
  GpuMesh Quad, Grid, Cube, Sphere, Hud;  // Grid: a quad cut finely, for lit planes and mirrors
  size_t HudCapacity = 0;
  std::unordered_map<const TGLFreeForm*, FreeFormGpu> FreeForms;
  std::unordered_map<const TGLSpaceText*, TextGpu> Texts;
  std::unordered_map<const TGLTextureImage*, GpuTexture> Textures;
  std::unordered_map<const TGLWindowsBitmapFont*, FontAtlas> Fonts;
  std::vector<Item> Items, Mirrors, Huds;
  std::vector<Item> Lights;
  std::vector<Vertex> HudVertices;
  // Per pass.
  glm::mat4 View{1}, Projection{1};
  static constexpr int kClipPlanes = 5;
  static constexpr glm::vec4 kNoClip{0, 0, 0, 1};
  glm::vec4 ClipPlanes[kClipPlanes] = {kNoClip, kNoClip, kNoClip, kNoClip, kNoClip};
  glm::vec4 Frustum[6];  // the pass's view volume: world-space planes, inside >= 0
  glm::vec3 Eye{0};      // where the pass looks from (for a reflection: the mirrored eye)
  glm::vec3 LightPositions[kMaxLights];
  glm::vec4 LightAmbient[kMaxLights], LightDiffuse[kMaxLights], LightSpecular[kMaxLights];
  glm::vec3 LightAttenuation[kMaxLights];
  int LightCount = 0;
  bool Mirrored = false;
  int Width = 0, Height = 0;
  TColor SceneAmbient{0};
  Coverage Covered;  // where this frame drew on the picture

  // Every program the objects under parent may draw with, visible or not.
  void PrepareUnder(const TGLBaseSceneObject& parent) {
    for (const TGLBaseSceneObject* child : parent.Children()) {
      switch (child->Kind()) {
        case TObjectKind::HUDText:
          ProgramFor(kSurfaceModulate);
          break;
        case TObjectKind::HUDSprite:
          ProgramFor(FeaturesOf(child->Material, true));
          break;
        case TObjectKind::FreeForm: {
          const auto& form = static_cast<const TGLFreeForm&>(*child);
          for (const TMeshObject& mesh : form.MeshObjects)
            ProgramFor(FeaturesOf(mesh.LibMaterial ? mesh.LibMaterial->Material : form.Material, false));
          break;
        }
        case TObjectKind::Mirror:
          ProgramFor(0);  // marks the mirror in the stencil
          ProgramFor(FeaturesOf(child->Material, false));
          break;
        case TObjectKind::Plane:
        case TObjectKind::Cube:
        case TObjectKind::Sphere:
        case TObjectKind::Sprite:
        case TObjectKind::SpaceText:
          ProgramFor(FeaturesOf(child->Material, false));
          break;
        case TObjectKind::Base:
        case TObjectKind::DummyCube:
        case TObjectKind::Light:
        case TObjectKind::Camera:
          break;
      }
      PrepareUnder(*child);
    }
  }

  void Collect(TGLBaseSceneObject& parent, const glm::mat4& parentWorld) {
    for (TGLBaseSceneObject* child : parent.Children()) {
      if (!child->Visible) continue;
      glm::mat4 world = parentWorld * child->LocalMatrix();
      switch (child->Kind()) {
        case TObjectKind::Light:
          if (static_cast<TGLLightSource*>(child)->Shining && Lights.size() < kMaxLights)
            Lights.push_back({child, world});
          break;
        case TObjectKind::Mirror:
          Mirrors.push_back({child, world});
          Items.push_back({child, world});
          break;
        case TObjectKind::HUDText:
        case TObjectKind::HUDSprite:
          Huds.push_back({child, world});
          break;
        case TObjectKind::Plane:
        case TObjectKind::Cube:
        case TObjectKind::Sphere:
        case TObjectKind::Sprite:
        case TObjectKind::SpaceText:
        case TObjectKind::FreeForm:
          Items.push_back({child, world});
          break;
        case TObjectKind::Base:
        case TObjectKind::DummyCube:
        case TObjectKind::Camera:
          break;
      }
      Collect(*child, world);
    }
  }

  GpuTexture& TextureFor(const TGLTextureImage& image) {
    GpuTexture& t = Textures[&image];
    if (!t.Id) t.Id = NewTexture();
    glBindTexture(GL_TEXTURE_2D, t.Id.Id());
    if (t.Version != image.Version) {
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      if (t.Width == image.Width && t.Height == image.Height) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.Width, image.Height, GL_RGBA, GL_UNSIGNED_BYTE,
                        image.Pixels.data());
      } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.Width, image.Height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image.Pixels.data());
        t.Width = image.Width;
        t.Height = image.Height;
      }
      t.Version = image.Version;
    }
    return t;
  }

  // Starts a pass: the programs take the current view, projection, clip plane and lights
  // when they are next used.
  // Whether any of the mesh drawn with `model` can fall inside the pass's view volume. The
  // software rasteriser shades every vertex on the calling thread before it clips, so a
  // model out of the picture (or out of its reflection) is worth not sending at all.
  bool InView(const GpuMesh& mesh, const glm::mat4& model) const {
    const glm::vec4 centre = model * glm::vec4(mesh.Centre, 1);
    const float radius = RadiusOf(mesh, model);
    for (const glm::vec4& plane : Frustum)
      if (glm::dot(plane, centre) < -radius) return false;
    return true;
  }

  static float RadiusOf(const GpuMesh& mesh, const glm::mat4& model) {
    return mesh.Radius * std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                   glm::length(glm::vec3(model[2]))});
  }

  // Pixels of the picture for a length measured on the 1024 pixels wide one.
  float Pixels(float units) const { return units * static_cast<float>(Width) / kHudWidth; }

  // Marks where a surface of the camera's pass drawn with `model` can land on the picture,
  // `margin` pixels wider: the projection of the mesh's box, cut where it passes behind the eye
  // (as the floor does, and a model the camera is close to).
  void MarkCovered(const GpuMesh& mesh, const glm::mat4& model, float margin) {
    if (Mirrored || Covered.All()) return;  // a reflection lands only on its mirror, marked itself
    constexpr float kNearW = 1e-4f;
    const glm::mat4 toClip = Projection * View * model;
    glm::vec4 corners[8];
    for (int i = 0; i < 8; ++i)
      corners[i] = toClip * glm::vec4(i & 1 ? mesh.High.x : mesh.Low.x, i & 2 ? mesh.High.y : mesh.Low.y,
                                      i & 4 ? mesh.High.z : mesh.Low.z, 1);
    glm::vec4 points[8 + 12];
    int count = 0;
    for (int i = 0; i < 8; ++i) {
      const glm::vec4& a = corners[i];
      if (a.w >= kNearW) points[count++] = a;
      for (int bit : {1, 2, 4}) {  // the box's edges, each once
        if (i & bit) continue;
        const glm::vec4& b = corners[i | bit];
        if ((a.w >= kNearW) != (b.w >= kNearW))
          points[count++] = a + (b - a) * ((kNearW - a.w) / (b.w - a.w));
      }
    }
    if (count == 0) return;  // all behind the eye
    glm::vec2 low = glm::vec2(points[0]) / points[0].w, high = low;
    for (int i = 1; i < count; ++i) {
      const glm::vec2 p = glm::vec2(points[i]) / points[i].w;
      low = glm::min(low, p);
      high = glm::max(high, p);
    }
    const glm::vec2 size(static_cast<float>(Width), static_cast<float>(Height));
    low = (low + 1.0f) * 0.5f * size - margin;
    high = (high + 1.0f) * 0.5f * size + margin;
    Covered.Mark(low.x, low.y, high.x, high.y);
  }

  // Marks a rectangle of the HUD's 1024 x 768 space (y down).
  void MarkHud(glm::vec2 a, glm::vec2 b) {
    const glm::vec2 low = glm::min(a, b), high = glm::max(a, b);
    const float sx = static_cast<float>(Width) / kHudWidth, sy = static_cast<float>(Height) / kHudHeight;
    const float margin = 2;
    Covered.Mark(low.x * sx - margin, (kHudHeight - high.y) * sy - margin, high.x * sx + margin,
                 (kHudHeight - low.y) * sy + margin);
  }

  void SetFrustum() {
    const glm::mat4 m = glm::transpose(Projection * View);  // m[i] is row i
    const glm::vec4 planes[6] = {m[3] + m[0], m[3] - m[0], m[3] + m[1],
                                 m[3] - m[1], m[3] + m[2], m[3] - m[2]};
    for (int i = 0; i < 6; ++i) Frustum[i] = planes[i] / std::max(glm::length(glm::vec3(planes[i])), 1e-12f);
  }

  void SetLights() {
    SetFrustum();
    Eye = glm::vec3(glm::inverse(View)[3]);
    LightCount = 0;
    for (const Item& item : Lights) {
      const auto* l = static_cast<const TGLLightSource*>(item.Object);
      LightPositions[LightCount] = glm::vec3(View * item.World[3]);
      LightAmbient[LightCount] = l->Ambient;
      LightDiffuse[LightCount] = l->Diffuse;
      LightSpecular[LightCount] = l->Specular;
      LightAttenuation[LightCount] = {l->ConstAttenuation, l->LinearAttenuation, l->QuadraticAttenuation};
      ++LightCount;
    }
    ++Pass;
  }

  SurfaceProgram& ProgramFor(unsigned features) {
    SurfaceProgram& p = Surfaces[features];
    if (!p.Id) {
      p.Id = MakeSurfaceProgram(features);
      p.U = SurfaceUniformsOf(p.Id.Id());
    }
    return p;
  }

  const SurfaceUniforms& UseSurface(unsigned features) {
    SurfaceProgram& p = ProgramFor(features);
    if (&p != Current) {
      glUseProgram(p.Id.Id());
      Current = &p;
    }
    if (p.Pass != Pass) {
      const SurfaceUniforms& U = p.U;
      glUniform1i(U.LightCount, LightCount);
      if (LightCount) {
        glUniform3fv(U.LightPosition, LightCount, glm::value_ptr(LightPositions[0]));
        glUniform4fv(U.LightAmbient, LightCount, glm::value_ptr(LightAmbient[0]));
        glUniform4fv(U.LightDiffuse, LightCount, glm::value_ptr(LightDiffuse[0]));
        glUniform4fv(U.LightSpecular, LightCount, glm::value_ptr(LightSpecular[0]));
        glUniform3fv(U.LightAttenuation, LightCount, glm::value_ptr(LightAttenuation[0]));
      }
      glUniform4fv(U.SceneAmbient, 1, glm::value_ptr(SceneAmbient));
      glUniformMatrix4fv(U.View, 1, GL_FALSE, glm::value_ptr(View));
      glUniformMatrix4fv(U.Projection, 1, GL_FALSE, glm::value_ptr(Projection));
      glUniform4fv(U.ClipPlanes, kClipPlanes, glm::value_ptr(ClipPlanes[0]));
      glUniform1i(U.Texture, 0);
      p.Pass = Pass;
    }
    return p.U;
  }

  void ApplyBlending(TBlendingMode mode, bool noZWrite) {
    if (mode == bmOpaque) {
      glDisable(GL_BLEND);
    } else {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, mode == bmAdditive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    }
    glDepthMask(noZWrite ? GL_FALSE : GL_TRUE);
  }

  void SetMaterial(const TGLMaterial& m, glm::vec4 transform, bool unlit) {
    glm::vec4 own(1, 1, 0, 0);
    const TGLTexture* texture = ActiveTexture(m, own);
    const SurfaceUniforms& U = UseSurface(FeaturesOf(m, unlit));
    const TGLFaceProperties& f = m.FrontProperties;
    glUniform4fv(U.Ambient, 1, glm::value_ptr(f.Ambient));
    glUniform4fv(U.Diffuse, 1, glm::value_ptr(f.Diffuse));
    glUniform4fv(U.Specular, 1, glm::value_ptr(f.Specular));
    glUniform4fv(U.Emission, 1, glm::value_ptr(f.Emission));
    glUniform1f(U.Shininess, f.Shininess);
    if (texture) {
      transform =
          glm::vec4(glm::vec2(transform) * glm::vec2(own),
                    glm::vec2(transform) * glm::vec2(own.z, own.w) + glm::vec2(transform.z, transform.w));
      glActiveTexture(GL_TEXTURE0);
      TextureFor(texture->Image);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                      texture->MinFilter == miNearest ? GL_NEAREST : GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                      texture->MagFilter == maNearest ? GL_NEAREST : GL_LINEAR);
      glUniform4fv(U.TextureTransform, 1, glm::value_ptr(transform));
      glUniform1f(U.Brightness, texture->ImageBrightness);
    }
  }

  // faceEye: a flat surface lit on the side the eye sees, as two-sided lighting would.
  void DrawMesh(const GpuMesh& mesh, const glm::mat4& model, bool faceEye = false) {
    const SurfaceUniforms& U = Current->U;
    glm::mat3 normal = glm::mat3(View) * glm::inverseTranspose(glm::mat3(model));
    if (faceEye && glm::dot(normal * glm::vec3(0, 0, 1), glm::vec3(View * model[3])) > 0) normal = -normal;
    glUniformMatrix4fv(U.Model, 1, GL_FALSE, glm::value_ptr(model));
    glUniformMatrix3fv(U.NormalMatrix, 1, GL_FALSE, glm::value_ptr(normal));
    glBindVertexArray(mesh.Vao.Id());
    glDrawElements(GL_TRIANGLES, mesh.Count, GL_UNSIGNED_INT, nullptr);
  }

  void DrawOutline(const GpuMesh& mesh, const glm::mat4& model, const TGLCelShader& shader) {
    if (!(shader.CelShaderOptions & csoOutlines) || shader.OutlineWidth <= 0) return;
    MarkCovered(mesh, model, Pixels(shader.OutlineWidth) + 2);
    glUseProgram(Outline.Id());
    glm::mat3 normal = glm::mat3(View) * glm::inverseTranspose(glm::mat3(model));
    glUniformMatrix4fv(O.Model, 1, GL_FALSE, glm::value_ptr(model));
    glUniformMatrix4fv(O.View, 1, GL_FALSE, glm::value_ptr(View));
    glUniformMatrix4fv(O.Projection, 1, GL_FALSE, glm::value_ptr(Projection));
    glUniformMatrix3fv(O.NormalMatrix, 1, GL_FALSE, glm::value_ptr(normal));
    glUniform4fv(O.ClipPlanes, kClipPlanes, glm::value_ptr(ClipPlanes[0]));
    // The silhouette's back faces pushed out by the width: the outline shows outside the shape.
    // The width counts pixels of the 1024 x 768 picture, so every picture size looks alike.
    glUniform2f(O.Pixel, 2.0f * shader.OutlineWidth / kHudWidth, 2.0f * shader.OutlineWidth / kHudHeight);
    glUniform4fv(O.Color, 1, glm::value_ptr(shader.OutlineColor));
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(mesh.Vao.Id());
    glDrawElements(GL_TRIANGLES, mesh.Count, GL_UNSIGNED_INT, nullptr);
    glDisable(GL_CULL_FACE);
    Current = nullptr;
  }

  // closed: a solid whose back faces are always hidden by its front, so an opaque one skips them.
  void DrawSurface(const GpuMesh& mesh, const glm::mat4& model, const TGLMaterial& m, bool noZWrite,
                   glm::vec4 transform = {1, 1, 0, 0}, bool flat = false, bool closed = false) {
    if (!InView(mesh, model)) return;
    // An opaque one-sided mesh seen from behind: the rasteriser would cull every triangle, after
    // shading and setting each up (a reflection sees the key legends from below).
    if (closed && mesh.OneSided && m.BlendingMode == bmOpaque && !m.Shader &&
        glm::determinant(glm::mat3(model)) > 0 &&
        glm::dot(mesh.Facing, glm::vec3(glm::inverse(model) * glm::vec4(Eye, 1))) <= mesh.LowestPlane)
      return;
    // Two pixels more: the edge smoothing reads each pixel's neighbours.
    MarkCovered(mesh, model, 2);
    ApplyBlending(m.BlendingMode, noZWrite);
    if (closed && m.BlendingMode == bmOpaque) {
      glEnable(GL_CULL_FACE);
      glCullFace(GL_BACK);
    } else {
      glDisable(GL_CULL_FACE);
    }
    SetMaterial(m, transform, false);
    DrawMesh(mesh, model, flat);
    if (m.Shader) DrawOutline(mesh, model, *m.Shader);
  }

  void DrawFreeForm(TGLFreeForm& form, const glm::mat4& world, bool blended) {
    FreeFormGpu& gpu = FreeForms[&form];
    if (gpu.Version != form.MeshVersion) {
      gpu.Meshes.clear();
      for (const TMeshObject& mesh : form.MeshObjects) gpu.Meshes.push_back(Upload(FromMeshObject(mesh)));
      gpu.Version = form.MeshVersion;
    }
    for (size_t i = 0; i < gpu.Meshes.size() && i < form.MeshObjects.size(); ++i) {
      const TGLLibMaterial* lib = form.MeshObjects[i].LibMaterial;
      const TGLMaterial& m = lib ? lib->Material : form.Material;
      if ((m.BlendingMode != bmOpaque) != blended) continue;
      glm::vec4 transform(1, 1, 0, 0);
      if (lib) transform = {lib->TextureScale.x, lib->TextureScale.y, 0, 0};
      DrawSurface(gpu.Meshes[i], world, m, form.NoZWrite, transform, false, true);
    }
  }

  void DrawSpaceText(TGLSpaceText& text, const glm::mat4& world) {
    TextGpu& gpu = Texts[&text];
    if (gpu.Text != text.Text || gpu.Extrusion != text.Extrusion || gpu.Bold != text.Bold ||
        gpu.Adjust != text.AdjustHorz || !gpu.Mesh.Vao) {
      gpu.Mesh = Upload(MakeExtrudedText(text.Text, FontFile(text.Bold), text.Extrusion, text.AdjustHorz));
      gpu.Text = text.Text;
      gpu.Extrusion = text.Extrusion;
      gpu.Bold = text.Bold;
      gpu.Adjust = text.AdjustHorz;
    }
    if (gpu.Mesh.Count) DrawSurface(gpu.Mesh, world, text.Material, text.NoZWrite, {1, 1, 0, 0}, false, true);
  }

  void DrawSprite(TGLSprite& sprite, const glm::mat4& world) {
    // Facing the camera: the view's rotation undone, the sprite's size and spin applied.
    glm::mat4 facing = glm::transpose(glm::mat4(glm::mat3(View)));
    glm::vec3 scale(glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])), 1);
    glm::mat4 model = glm::translate(glm::mat4(1), glm::vec3(world[3])) * facing *
                      glm::rotate(glm::mat4(1), glm::radians(sprite.Rotation), glm::vec3(0, 0, 1)) *
                      glm::scale(glm::mat4(1), glm::vec3(sprite.Width * scale.x, sprite.Height * scale.y, 1));
    glm::vec4 transform(sprite.MirrorU ? -1 : 1, sprite.MirrorV ? -1 : 1, sprite.MirrorU ? 1 : 0,
                        sprite.MirrorV ? 1 : 0);
    DrawSurface(Quad, model, sprite.Material, sprite.NoZWrite, transform, true);
  }

  void DrawItem(const Item& item, bool blended) {
    TGLBaseSceneObject& o = *item.Object;
    const TObjectKind kind = o.Kind();
    if (kind == TObjectKind::FreeForm) return DrawFreeForm(static_cast<TGLFreeForm&>(o), item.World, blended);
    if ((o.Material.BlendingMode != bmOpaque) != blended) return;
    switch (kind) {
      case TObjectKind::Plane: {
        const auto& plane = static_cast<const TGLPlane&>(o);
        // A picture that replaces the lit colour needs no vertices inside to carry the light.
        const bool lightShows = !(FeaturesOf(o.Material, false) & kSurfaceReplace);
        return DrawSurface(lightShows ? Grid : Quad, glm::scale(item.World, {plane.Width, plane.Height, 1}),
                           o.Material, o.NoZWrite, {1, 1, 0, 0}, true);
      }
      case TObjectKind::Mirror: {
        const auto& mirror = static_cast<const TGLMirror&>(o);
        return DrawSurface(Grid, glm::scale(item.World, {mirror.Width, mirror.Height, 1}), o.Material,
                           o.NoZWrite, {1, 1, 0, 0}, true);
      }
      case TObjectKind::Cube: {
        const auto& cube = static_cast<const TGLCube&>(o);
        return DrawSurface(Cube, glm::scale(item.World, {cube.CubeWidth, cube.CubeHeight, cube.CubeDepth}),
                           o.Material, o.NoZWrite, {1, 1, 0, 0}, false, true);
      }
      case TObjectKind::Sphere:
        return DrawSurface(Sphere, glm::scale(item.World, glm::vec3(static_cast<const TGLSphere&>(o).Radius)),
                           o.Material, o.NoZWrite, {1, 1, 0, 0}, false, true);
      case TObjectKind::Sprite:
        return DrawSprite(static_cast<TGLSprite&>(o), item.World);
      case TObjectKind::SpaceText:
        return DrawSpaceText(static_cast<TGLSpaceText&>(o), item.World);
      default:
        return;
    }
  }

  enum Layers : unsigned { kOpaque = 1, kBlended = 2, kAllLayers = 3 };

  void DrawScene(bool skipMirrors, unsigned layers = kAllLayers) {
    SetLights();
    glFrontFace(Mirrored ? GL_CW : GL_CCW);
    for (int blended = 0; blended < 2; ++blended) {
      if (!(layers & (blended ? kBlended : kOpaque))) continue;
      for (const Item& item : Items) {
        if (skipMirrors && item.Object->Kind() == TObjectKind::Mirror) continue;
        DrawItem(item, blended == 1);
      }
    }
    glFrontFace(GL_CCW);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
  }

  static const TGLMirror& MirrorOf(const Item& mirror) {
    return static_cast<const TGLMirror&>(*mirror.Object);
  }

  // With the eye in front of the mirror and above its outline the reflection needs no stencil:
  // it is drawn after the opaque scene, behind everything in the depth range (the scene in
  // [0, 0.5], the reflection in [0.5, 1]), cut at the mirror's plane and at its edges, and so
  // lands only where the mirror is seen; its parts hidden behind the scene fail the depth test
  // before being shaded.
  static bool ReflectsBehindScene(const Item& mirror, const glm::vec3& eye) {
    const TGLMirror& m = MirrorOf(mirror);
    return SeesReflectionOnlyThroughMirror(mirror.World, m.Width, m.Height, eye);
  }

  // The scene mirrored in the mirror's plane and cut at it (and at its edges when `sides`).
  void DrawMirrored(const Item& mirror, const glm::mat4& view, bool sides) {
    const glm::vec4 plane = MirrorPlane(mirror.World);
    View = view * ReflectionIn(plane);
    ClipPlanes[0] = plane;
    glEnable(GL_CLIP_DISTANCE0);
    if (sides) {
      const TGLMirror& m = MirrorOf(mirror);
      glm::vec4 edges[4];
      MirrorSides(mirror.World, m.Width, m.Height, edges);
      for (int i = 0; i < 4; ++i) {
        ClipPlanes[1 + i] = edges[i];
        glEnable(GL_CLIP_DISTANCE1 + i);
      }
    }
    Mirrored = true;
    DrawScene(true);
    Mirrored = false;
    for (int i = 0; i < kClipPlanes; ++i) {
      ClipPlanes[i] = kNoClip;
      glDisable(GL_CLIP_DISTANCE0 + i);
    }
    View = view;
  }

  // A reflection through the stencil, drawn before the scene: for a mirror whose reflection
  // could show past its outline (the eye beyond its edges).
  void DrawReflection(const Item& mirror, const glm::mat4& view, const glm::vec3& eye) {
    const TGLMirror& m = MirrorOf(mirror);
    if (glm::dot(MirrorPlane(mirror.World), glm::vec4(eye, 1)) <= 0)
      return;  // seen from behind: no reflection
    // Mark the mirror's visible pixels in the stencil.
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    View = view;
    SetLights();
    ApplyBlending(bmOpaque, true);
    SetMaterial(m.Material, {1, 1, 0, 0}, true);
    DrawMesh(Quad, glm::scale(mirror.World, {m.Width, m.Height, 1}));
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    // The scene mirrored in the plane, cut at the plane, only where the mirror is.
    glStencilFunc(GL_EQUAL, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    DrawMirrored(mirror, view, false);
    glDisable(GL_STENCIL_TEST);
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }

  void DrawHud() {
    if (Huds.empty()) return;
    // The HUD's own flat pass; the camera's view and projection come back after it.
    const glm::mat4 savedView = View, savedProjection = Projection;
    View = glm::mat4(1);
    Projection = glm::ortho(0.0f, kHudWidth, kHudHeight, 0.0f, -1.0f, 1.0f);
    Lights.clear();
    SetLights();
    glDisable(GL_DEPTH_TEST);
    for (const Item& item : Huds) {
      if (auto* sprite = As<TGLHUDSprite>(item.Object)) {
        glm::mat4 model =
            glm::translate(glm::mat4(1), {sprite->Position.x, sprite->Position.y, 0}) *
            glm::rotate(glm::mat4(1), glm::radians(sprite->Rotation), glm::vec3(0, 0, 1)) *
            glm::scale(glm::mat4(1), {sprite->Width * sprite->Scale.x, -sprite->Height * sprite->Scale.y, 1});
        glm::vec4 transform(sprite->MirrorU ? -1 : 1, sprite->MirrorV ? -1 : 1, sprite->MirrorU ? 1 : 0,
                            sprite->MirrorV ? 1 : 0);
        glm::vec2 low(kHudWidth, kHudHeight), high(0, 0);
        for (glm::vec2 corner : {glm::vec2(-0.5f, -0.5f), glm::vec2(0.5f, -0.5f), glm::vec2(0.5f, 0.5f),
                                 glm::vec2(-0.5f, 0.5f)}) {
          const glm::vec2 p(model * glm::vec4(corner, 0, 1));
          low = glm::min(low, p);
          high = glm::max(high, p);
        }
        MarkHud(low, high);
        ApplyBlending(sprite->Material.BlendingMode, true);
        SetMaterial(sprite->Material, transform, true);
        DrawMesh(Quad, model);
      } else if (auto* text = static_cast<TGLHUDText*>(item.Object); !text->Text.empty()) {
        DrawHudText(*text);
      }
    }
    glEnable(GL_DEPTH_TEST);
    View = savedView;
    Projection = savedProjection;
  }

  void DrawHudText(const TGLHUDText& text) {
    auto found = Fonts.find(text.BitmapFont);
    if (found == Fonts.end()) {
      found = Fonts.emplace(text.BitmapFont, FontAtlas()).first;
      int height = text.BitmapFont ? std::abs(text.BitmapFont->Height) : 11;
      bool bold = false;
      found->second.Build(FontFile(bold), height ? height : 11);
    }
    const FontAtlas& font = found->second;
    float width = font.TextWidth(text.Text);
    float x = text.Position.x - (text.Alignment == taCenter         ? width / 2
                                 : text.Alignment == taRightJustify ? width
                                                                    : 0);
    float top = text.Position.y - (text.Layout == tlCenter   ? font.LineHeight / 2
                                   : text.Layout == tlBottom ? font.LineHeight
                                                             : 0);
    float baseline = top + font.Ascender;
    HudVertices.clear();
    for (unsigned char c : text.Text) {
      const Glyph& g = font.Get(c);
      if (g.Width > 0 && g.Height > 0) {
        float x0 = x + g.Left, y0 = baseline - g.Top, x1 = x0 + g.Width, y1 = y0 + g.Height;
        Vertex a{{x0, y0, 0}, {0, 0, 1}, {g.U0, g.V0}}, b{{x1, y0, 0}, {0, 0, 1}, {g.U1, g.V0}},
            cc{{x1, y1, 0}, {0, 0, 1}, {g.U1, g.V1}}, d{{x0, y1, 0}, {0, 0, 1}, {g.U0, g.V1}};
        for (const Vertex& v : {a, b, cc, a, cc, d}) HudVertices.push_back(v);
      }
      x += g.Advance;
    }
    if (HudVertices.empty()) return;
    glm::vec2 low(HudVertices[0].Position), high(low);
    for (const Vertex& v : HudVertices) {
      low = glm::min(low, glm::vec2(v.Position));
      high = glm::max(high, glm::vec2(v.Position));
    }
    MarkHud(low, high);
    if (!Hud.Vao) {
      Hud.Vao = NewVertexArray();
      Hud.Vbo = NewBuffer();
      glBindVertexArray(Hud.Vao.Id());
      glBindBuffer(GL_ARRAY_BUFFER, Hud.Vbo.Id());
      SetupAttributes();
    }
    glBindVertexArray(Hud.Vao.Id());
    glBindBuffer(GL_ARRAY_BUFFER, Hud.Vbo.Id());
    size_t bytes = HudVertices.size() * sizeof(Vertex);
    if (bytes > HudCapacity) {
      HudCapacity = bytes * 2;
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(HudCapacity), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), HudVertices.data());
    ApplyBlending(bmTransparency, true);
    const SurfaceUniforms& U = UseSurface(kSurfaceModulate);
    TColor color = text.ModulateColor * (text.BitmapFont ? text.BitmapFont->Color : TColor(1));
    glUniform4fv(U.Diffuse, 1, glm::value_ptr(color));
    glActiveTexture(GL_TEXTURE0);
    TextureFor(font.Image);
    GLint filter = text.BitmapFont && text.BitmapFont->MagFilter == maLinear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glUniform4f(U.TextureTransform, 1, 1, 0, 0);
    glUniform1f(U.Brightness, 1);
    glm::mat4 model(1);
    glUniformMatrix4fv(U.Model, 1, GL_FALSE, glm::value_ptr(model));
    glm::mat3 normal(1);
    glUniformMatrix3fv(U.NormalMatrix, 1, GL_FALSE, glm::value_ptr(normal));
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(HudVertices.size()));
  }
};

Renderer::Renderer() : S(std::make_unique<State>()) {
  S->Outline = MakeOutlineProgram();
  auto o = [this](const char* name) { return glGetUniformLocation(S->Outline.Id(), name); };
  S->O = {o("uModel"),      o("uView"),  o("uProjection"), o("uNormalMatrix"),
          o("uClipPlanes"), o("uPixel"), o("uColor")};
  S->Quad = Upload(MakeQuad());
  S->Grid = Upload(MakeQuad(16));
  S->Cube = Upload(MakeCube());
  S->Sphere = Upload(MakeSphere(24, 16));
  S->Items.reserve(256);
  S->Mirrors.reserve(8);
  S->Huds.reserve(32);
  S->Lights.reserve(kMaxLights);
  S->HudVertices.reserve(6 * 256);
}

Renderer::~Renderer() = default;

const Coverage& Renderer::Covered() const {
  return S->Covered;
}

void Renderer::Prepare(TGLScene& scene) {
  S->PrepareUnder(scene.Objects);
  S->Prepared = &scene;
}

void Renderer::Render(TGLScene& scene, const TGLCamera* camera, int width, int height,
                      const TColor& background, const TColor& ambient) {
  State& s = *S;
  if (s.Prepared != &scene) Prepare(scene);
  s.Current = nullptr;  // the caller may have used programs of its own
  s.Width = std::max(1, width);
  s.Height = std::max(1, height);
  s.SceneAmbient = ambient;
  s.Covered.Reset(s.Width, s.Height);
  s.Items.clear();
  s.Mirrors.clear();
  s.Huds.clear();
  s.Lights.clear();
  s.Collect(scene.Objects, scene.Objects.LocalMatrix());

  glViewport(0, 0, s.Width, s.Height);
  glClearColor(background.r, background.g, background.b, background.a);
  glClearStencil(0);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);

  if (camera) {
    glm::mat4 view = camera->ViewMatrix();
    // The lens sees the same whatever the pixel count: measured on a picture 1024 pixels wide.
    s.Projection = camera->ProjectionMatrix(static_cast<int>(kHudWidth),
                                            static_cast<int>(kHudWidth * s.Height / s.Width));
    s.View = view;
    glm::vec3 eye = camera->AbsolutePosition();
    if (s.Mirrors.size() == 1 && State::ReflectsBehindScene(s.Mirrors[0], eye)) {
      glDepthRange(0, 0.5);
      s.DrawScene(false, State::kOpaque);
      glDepthRange(0.5, 1);
      s.DrawMirrored(s.Mirrors[0], view, true);
      glDepthRange(0, 0.5);
      s.DrawScene(false, State::kBlended);
      glDepthRange(0, 1);
    } else {
      for (const Item& mirror : s.Mirrors) s.DrawReflection(mirror, view, eye);
      s.View = view;
      s.DrawScene(false);
    }
  }
  s.DrawHud();
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

}  // namespace scene
