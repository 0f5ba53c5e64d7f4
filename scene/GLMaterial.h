#pragma once
// Materials: face colours, blending, textures (with their pictures), the material library that
// shares materials by name and finds texture files, and the cel shader.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "scene/SceneTypes.h"

enum TBlendingMode { bmOpaque, bmTransparency, bmAdditive };
enum TGLTextureMode { tmReplace, tmModulate };
enum TGLMinFilter { miNearest, miLinear };
enum TGLMagFilter { maNearest, maLinear };
enum TGLTextureMappingMode { tmmUser, tmmCubeMapReflection };

// The picture of a texture: RGBA bytes, row 0 at the bottom. The renderer uploads it again
// after NotifyChange; an upload of the same size reuses the GL texture and allocates nothing.
class TGLTextureImage {
 public:
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Pixels;  // Width * Height * 4 bytes
  uint64_t Version = 0;         // bumped by every change

  // Sizes the picture (keeps the buffer when the size is unchanged) and returns its bytes.
  uint8_t* SetSize(int width, int height);
  uint8_t* Bits() { return Pixels.data(); }
  void NotifyChange() { ++Version; }
  bool Empty() const { return Width <= 0 || Height <= 0; }
  // Reads an image file (BMP 8/24/32-bit, PNG, TGA, JPEG ...); throws scene::Error.
  void LoadFromFile(const std::string& path);
  void LoadFromMemory(const uint8_t* data, size_t size);
};

class TGLTexture {
 public:
  bool Disabled = true;
  TGLTextureMode TextureMode = tmModulate;
  TGLMinFilter MinFilter = miLinear;
  TGLMagFilter MagFilter = maLinear;
  TGLTextureMappingMode MappingMode = tmmUser;
  float ImageBrightness = 1.0f;  // multiplies the picture's colour
  TGLTextureImage Image;

  bool Enabled() const { return !Disabled && !Image.Empty(); }
};

// One extra texture of a material (the renderer draws the first enabled one).
class TGLTextureExItem {
 public:
  int TextureIndex = 0;
  TGLTexture Texture;
  TVector3 TextureScale{1, 1, 1};
  TVector3 TextureOffset{0, 0, 0};
};

class TGLFaceProperties {
 public:
  TColor Ambient{0.2f, 0.2f, 0.2f, 1};
  TColor Diffuse{0.8f, 0.8f, 0.8f, 1};
  TColor Specular{0, 0, 0, 1};
  TColor Emission{0, 0, 0, 1};
  float Shininess = 0;  // 0..128
};

class TGLCelShader;
class TGLLibMaterial;
class TGLMaterialLibrary;

class TGLMaterial {
 public:
  TGLFaceProperties FrontProperties;
  TBlendingMode BlendingMode = bmOpaque;
  TGLTexture Texture;
  std::vector<TGLTextureExItem> TextureEx;
  TGLCelShader* Shader = nullptr;  // cel shading with outlines when set

  // Adds (or returns) the extra texture with this index.
  TGLTextureExItem& TextureExItem(int index);
};

// The cel shader: banded light and dark outlines OutlineWidth pixels wide.
enum TGLCelShaderOption { csoOutlines = 1, csoTextured = 2, csoNoBuildShadeTexture = 4 };

class TGLCelShader {
 public:
  std::string Name;
  int CelShaderOptions = csoOutlines;
  float OutlineWidth = 3;
  TColor OutlineColor{0, 0, 0, 1};
};

class TGLLibMaterial {
 public:
  std::string Name;
  TGLMaterial Material;
  TVector3 TextureScale{1, 1, 1};
  TGLCelShader*& Shader() { return Material.Shader; }
};

class TGLMaterialLibrary {
 public:
  std::string Name;
  // Folders searched for texture files, separated by ';'. Names match without regard to case.
  std::string TexturePaths;
  std::vector<std::unique_ptr<TGLLibMaterial>> Materials;

  TGLLibMaterial* LibMaterialByName(std::string_view name) const;
  // The material of that name, created with default settings when missing.
  TGLLibMaterial* AddOrGet(std::string_view name);
  // Full path of a texture file: tried as given, then in each TexturePaths folder with the file
  // name compared without regard to case. Empty when not found.
  std::string FindTextureFile(std::string_view fileName) const;
};

namespace scene {
// Finds fileName in folder without regard to case; empty when absent.
std::string FindFileNoCase(const std::string& folder, std::string_view fileName);
}  // namespace scene
