#pragma once
// The scene graph: objects with position, orientation and scale, their kinds, lights and the
// camera with the operations a choreography needs.
//
// Orientation: an object's local axes are X = Up x Direction, Y = Up, Z = Direction (each
// scaled by Scale). A positive turn rotates about the object's up axis, a positive pitch about
// its right axis (Direction x Up, so pitching by 90 from direction +Z, up +Y gives direction +Y,
// up -Z), a positive roll about its direction; all follow the right-hand rule.
//
// Children are kept in render order and are not owned by their parent: whoever creates an
// object owns it (TGLScene owns those it creates).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "scene/GLMaterial.h"
#include "scene/SceneTypes.h"

// What an object is. The renderer and the scene description reader pick an object's
// behaviour by this one enum; IsA/As below answer "is it a T" by it.
enum class TObjectKind {
  Base,
  DummyCube,
  Plane,
  Cube,
  Sphere,
  Sprite,
  HUDSprite,
  Mirror,
  SpaceText,
  HUDText,
  Light,
  FreeForm,
  Camera
};

class TGLBaseSceneObject {
 public:
  static constexpr bool IsKind(TObjectKind) { return true; }

  std::string Name;
  TVector3 Position{0, 0, 0};
  TVector3 Direction{0, 0, 1};
  TVector3 Up{0, 1, 0};
  TVector3 Scale{1, 1, 1};
  bool Visible = true;
  bool NoZWrite = false;
  TGLMaterial Material;

  TGLBaseSceneObject() = default;
  explicit TGLBaseSceneObject(std::string name) : Name(std::move(name)) {}
  TGLBaseSceneObject(const TGLBaseSceneObject&) = delete;
  TGLBaseSceneObject& operator=(const TGLBaseSceneObject&) = delete;
  virtual ~TGLBaseSceneObject();
  virtual TObjectKind Kind() const { return TObjectKind::Base; }

  // Hierarchy. AddChild appends (render order) after taking the child from its old parent.
  TGLBaseSceneObject* Parent() const { return FParent; }
  const std::vector<TGLBaseSceneObject*>& Children() const { return FChildren; }
  void AddChild(TGLBaseSceneObject* child);
  void RemoveChild(TGLBaseSceneObject* child);
  // The object and every ancestor visible.
  bool VisibleInScene() const;

  // Angles in degrees; setting one rotates by the difference to the stored value.
  float TurnAngle() const { return FTurnAngle; }
  float PitchAngle() const { return FPitchAngle; }
  float RollAngle() const { return FRollAngle; }
  void SetTurnAngle(float degrees);
  void SetPitchAngle(float degrees);
  void SetRollAngle(float degrees);
  // Rotations relative to the current orientation (degrees); the stored angles are unchanged.
  void Turn(float degrees);
  void Pitch(float degrees);
  void Roll(float degrees);

  // Orthonormal world axes derived from Direction and Up (unscaled, local to the parent).
  TVector3 RightVector() const;  // Direction x Up
  // Matrix from the object's own coordinates into its parent's, and into the world.
  glm::mat4 LocalMatrix() const;
  glm::mat4 AbsoluteMatrix() const;
  TVector3 AbsolutePosition() const;
  void SetAbsolutePosition(const TVector3& world);
  // Direction and up in world coordinates, unit length.
  TVector3 AbsoluteDirection() const;
  TVector3 AbsoluteUp() const;

 private:
  TGLBaseSceneObject* FParent = nullptr;
  std::vector<TGLBaseSceneObject*> FChildren;
  float FTurnAngle = 0, FPitchAngle = 0, FRollAngle = 0;
};

// An invisible group; CubeSize only describes it.
class TGLDummyCube : public TGLBaseSceneObject {
 public:
  using TGLBaseSceneObject::TGLBaseSceneObject;
  static constexpr bool IsKind(TObjectKind k) { return k == TObjectKind::DummyCube; }
  TObjectKind Kind() const override { return TObjectKind::DummyCube; }
  float CubeSize = 1;
};

class TGLPlane : public TGLBaseSceneObject {
 public:
  using TGLBaseSceneObject::TGLBaseSceneObject;
  static constexpr bool IsKind(TObjectKind k) { return k == TObjectKind::Plane; }
  TObjectKind Kind() const override { return TObjectKind::Plane; }
  float Width = 1;   // along local X
  float Height = 1;  // along local Y; the plane faces local +Z
};

class TGLCube : public TGLBaseSceneObject {
 public:
  using TGLBaseSceneObject::TGLBaseSceneObject;
  static constexpr bool IsKind(TObjectKind k) { return k == TObjectKind::Cube; }
  TObjectKind Kind() const override { return TObjectKind::Cube; }
  float CubeWidth = 1, CubeHeight = 1, CubeDepth = 1;
};

class TGLSphere : public TGLBaseSceneObject {
 public:
  using TGLBaseSceneObject::TGLBaseSceneObject;
  static constexpr bool IsKind(TObjectKind k) { return k == TObjectKind::Sphere; }
  TObjectKind Kind() const override { return TObjectKind::Sphere; }
  float Radius = 0.5f;
  int Slices = 16, Stacks = 16;
};

// A quad that always faces the camera.
class TGLSprite : public TGLBaseSceneObject {
 public:
  using TGLBaseSceneObject::TGLBaseSceneObject;
  // A HUD sprite is a sprite too: it takes a sprite's settings.
  static constexpr bool IsKind(TObjectKind k) {
    return k == TObjectKind::Sprite || k == TObjectKind::HUDSprite;
  }
  TObjectKind Kind() const override { return TObjectKind::Sprite; }
  float Width = 1, Height = 1;
  float Rotation = 0;  // degrees, in the screen's plane
  bool MirrorU = false, MirrorV = false;
  // Takes over size, material, picture and blending of another sprite.
  void Assign(const TGLSprite& other);
};

// A planar mirror (faces local +Z): everything else is drawn mirrored in its plane, then the
// mirror itself is blended over with its material (its diffuse alpha for transparency).
class TGLMirror : public TGLBaseSceneObject {
 public:
  using TGLBaseSceneObject::TGLBaseSceneObject;
  static constexpr bool IsKind(TObjectKind k) { return k == TObjectKind::Mirror; }
  TObjectKind Kind() const override { return TObjectKind::Mirror; }
  float Width = 1, Height = 1;
  float Radius = 1;
};

enum TGLTextHorzAdjust { haLeft, haCenter, haRight };

// Extruded 3D text, one unit per em, lying in the local XY plane, front towards +Z.
class TGLSpaceText : public TGLBaseSceneObject {
 public:
  using TGLBaseSceneObject::TGLBaseSceneObject;
  static constexpr bool IsKind(TObjectKind k) { return k == TObjectKind::SpaceText; }
  TObjectKind Kind() const override { return TObjectKind::SpaceText; }
  std::string Text;
  std::string FontName = "DejaVu Sans";
  bool Bold = true;
  float Extrusion = 0.2f;  // depth in em
  TGLTextHorzAdjust AdjustHorz = haCenter;
};

class TGLWindowsBitmapFont;
enum TGLTextAlignment { taLeftJustify, taCenter, taRightJustify };
enum TGLTextLayout { tlTop, tlCenter, tlBottom };

// 2D text on the 1024 x 768 screen; Position.x/y in pixels from the top left.
class TGLHUDText : public TGLBaseSceneObject {
 public:
  using TGLBaseSceneObject::TGLBaseSceneObject;
  static constexpr bool IsKind(TObjectKind k) { return k == TObjectKind::HUDText; }
  TObjectKind Kind() const override { return TObjectKind::HUDText; }
  std::string Text;
  TGLWindowsBitmapFont* BitmapFont = nullptr;
  TGLTextAlignment Alignment = taLeftJustify;
  TGLTextLayout Layout = tlTop;
  TColor ModulateColor{1, 1, 1, 1};
};

// A picture on the 1024 x 768 screen, centred at Position.x/y (pixels from the top left).
class TGLHUDSprite : public TGLSprite {
 public:
  using TGLSprite::TGLSprite;
  static constexpr bool IsKind(TObjectKind k) { return k == TObjectKind::HUDSprite; }
  TObjectKind Kind() const override { return TObjectKind::HUDSprite; }
};

enum TLightStyle { lsOmni, lsSpot, lsParallel };

class TGLLightSource : public TGLBaseSceneObject {
 public:
  using TGLBaseSceneObject::TGLBaseSceneObject;
  static constexpr bool IsKind(TObjectKind k) { return k == TObjectKind::Light; }
  TObjectKind Kind() const override { return TObjectKind::Light; }
  TColor Ambient{0, 0, 0, 1};
  TColor Diffuse{1, 1, 1, 1};
  TColor Specular{0, 0, 0, 1};
  float ConstAttenuation = 1, LinearAttenuation = 0, QuadraticAttenuation = 0;
  bool Shining = true;
  TLightStyle LightStyle = lsOmni;
  float SpotCutOff = 180;
};

// A mesh read from a model file: triangles with normals, texture coordinates and a material.
class TMeshObject {
 public:
  std::string Name;
  std::vector<TVector3> Vertices;
  std::vector<TVector3> Normals;
  std::vector<glm::vec2> TexCoords;       // empty when the file has none
  std::vector<uint32_t> Indices;          // three per triangle
  TGLLibMaterial* LibMaterial = nullptr;  // from the object's material library
};

enum TMeshAutoCentering { macCenterX = 1, macCenterY = 2, macCenterZ = 4, macUseBarycenter = 8 };

class TGLFreeForm : public TGLBaseSceneObject {
 public:
  using TGLBaseSceneObject::TGLBaseSceneObject;
  static constexpr bool IsKind(TObjectKind k) { return k == TObjectKind::FreeForm; }
  TObjectKind Kind() const override { return TObjectKind::FreeForm; }
  TGLMaterialLibrary* MaterialLibrary = nullptr;
  bool IgnoreMissingTextures = false;
  int AutoCentering = 0;  // TMeshAutoCentering flags
  std::vector<TMeshObject> MeshObjects;
  uint64_t MeshVersion = 0;  // bumped by every load

  // Replaces the meshes with a 3DS (or other assimp-readable) model's; fileName only selects
  // the reader by its extension. Throws scene::Error on a bad model or, unless
  // IgnoreMissingTextures, on a texture file that cannot be loaded.
  void LoadFromMemory(const uint8_t* data, size_t size, const std::string& fileName);
  void LoadFromFile(const std::string& path);
  // Moves the vertices so the chosen axes of their barycentre (or bounding-box centre) are 0.
  void ApplyAutoCentering();
};

// The viewpoint. Looks along Direction (default -Z) with Up +Y, or at TargetObject if set.
class TGLCamera : public TGLBaseSceneObject {
 public:
  explicit TGLCamera(std::string name = {});
  static constexpr bool IsKind(TObjectKind k) { return k == TObjectKind::Camera; }
  TObjectKind Kind() const override { return TObjectKind::Camera; }
  float FocalLength = 50;
  float DepthOfView = 100;
  float NearPlaneBias = 1;
  TGLBaseSceneObject* TargetObject = nullptr;

  // Moves the camera along its view (towards the target when it has one).
  void MoveInView(float forward, float right, float up);
  // Orbits the target (degrees): positive pitch lowers the camera, positive turn moves it right.
  // Does nothing without a target.
  void OrbitTarget(float pitch, float turn);
  // World distance to the target; 1 without one.
  float DistanceToTarget() const;

  // Camera matrices for a viewport of the given size in pixels.
  glm::mat4 ViewMatrix() const;
  glm::mat4 ProjectionMatrix(int width, int height) const;
  float NearPlane(int width, int height) const;
};

// Whether object is a T (a HUD sprite is also a sprite), and object as a T or null.
template <class T>
bool IsA(const TGLBaseSceneObject* object) {
  return object && T::IsKind(object->Kind());
}
template <class T>
T* As(TGLBaseSceneObject* object) {
  return IsA<T>(object) ? static_cast<T*>(object) : nullptr;
}
template <class T>
const T* As(const TGLBaseSceneObject* object) {
  return IsA<T>(object) ? static_cast<const T*>(object) : nullptr;
}

class TGLWindowsBitmapFont {
 public:
  std::string Name;
  std::string FontName = "DejaVu Sans";
  int Height = -11;  // negative: pixel height of the characters
  TColor Color{1, 1, 1, 1};
  TGLMagFilter MagFilter = maNearest;
  TGLMinFilter MinFilter = miNearest;
};
