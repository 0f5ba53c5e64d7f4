// Scene objects: hierarchy, orientation and the camera's operations.
#include "scene/GLObjects.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/rotate_vector.hpp>

namespace {

constexpr float kPi = 3.14159265358979323846f;

float Radians(float degrees) {
  return degrees * kPi / 180.0f;
}

TVector3 RotateAbout(const TVector3& v, const TVector3& axis, float degrees) {
  // An axis without length cannot be normalized, so the vector comes back unturned.
  if (glm::length(axis) < 1e-12f) return v;
  return glm::rotate(v, Radians(degrees), glm::normalize(axis));
}

}  // namespace

// Unlinks both ways, so neither the parent nor the children keep a pointer to the dead object. The
// children live on without a parent.
TGLBaseSceneObject::~TGLBaseSceneObject() {
  if (FParent) FParent->RemoveChild(this);
  for (TGLBaseSceneObject* child : FChildren) child->FParent = nullptr;
}

// Adding a child again to the same parent moves it to the end of the render order. The child must
// not be an ancestor of this object, since the walks up through FParent end only at null.
void TGLBaseSceneObject::AddChild(TGLBaseSceneObject* child) {
  if (!child || child == this) return;
  if (child->FParent) child->FParent->RemoveChild(child);
  child->FParent = this;
  FChildren.push_back(child);
}

void TGLBaseSceneObject::RemoveChild(TGLBaseSceneObject* child) {
  auto it = std::find(FChildren.begin(), FChildren.end(), child);
  if (it == FChildren.end()) return;
  FChildren.erase(it);
  child->FParent = nullptr;
}

bool TGLBaseSceneObject::VisibleInScene() const {
  for (const TGLBaseSceneObject* o = this; o; o = o->FParent)
    if (!o->Visible) return false;
  return true;
}

void TGLBaseSceneObject::Turn(float degrees) {
  Direction = RotateAbout(Direction, Up, degrees);
}

void TGLBaseSceneObject::Pitch(float degrees) {
  // Taken before Direction changes, so that both vectors turn about the same axis and keep the
  // angle between them.
  TVector3 right = RightVector();
  Direction = RotateAbout(Direction, right, degrees);
  Up = RotateAbout(Up, right, degrees);
}

void TGLBaseSceneObject::Roll(float degrees) {
  Up = RotateAbout(Up, Direction, degrees);
}

// With 10 stored, setting 30 turns by 20 about the present Up. Pitch and roll move that axis, so
// the order in which the three angles are set affects the resulting orientation.
void TGLBaseSceneObject::SetTurnAngle(float degrees) {
  Turn(degrees - FTurnAngle);
  FTurnAngle = degrees;
}

void TGLBaseSceneObject::SetPitchAngle(float degrees) {
  Pitch(degrees - FPitchAngle);
  FPitchAngle = degrees;
}

void TGLBaseSceneObject::SetRollAngle(float degrees) {
  Roll(degrees - FRollAngle);
  FRollAngle = degrees;
}

TVector3 TGLBaseSceneObject::RightVector() const {
  TVector3 r = glm::cross(Direction, Up);
  float len = glm::length(r);
  return len > 1e-12f ? r / len : TVector3(1, 0, 0);
}

glm::mat4 TGLBaseSceneObject::LocalMatrix() const {
  TVector3 z = glm::length(Direction) > 1e-12f ? glm::normalize(Direction) : TVector3(0, 0, 1);
  TVector3 x = glm::cross(Up, z);
  x = glm::length(x) > 1e-12f ? glm::normalize(x) : TVector3(1, 0, 0);
  // Recomputed from z and x, so the axes are perpendicular even when Up is not at a right angle to
  // Direction. With direction +Z and up +Y, x is +X, the opposite of RightVector.
  TVector3 y = glm::cross(z, x);
  glm::mat4 m(1.0f);
  m[0] = glm::vec4(x * Scale.x, 0);
  m[1] = glm::vec4(y * Scale.y, 0);
  m[2] = glm::vec4(z * Scale.z, 0);
  m[3] = glm::vec4(Position, 1);
  return m;
}

glm::mat4 TGLBaseSceneObject::AbsoluteMatrix() const {
  glm::mat4 m = LocalMatrix();
  // Each ancestor goes on the left, so a point passes through the object's own matrix first and
  // the root's last.
  for (const TGLBaseSceneObject* p = FParent; p; p = p->FParent) m = p->LocalMatrix() * m;
  return m;
}

TVector3 TGLBaseSceneObject::AbsolutePosition() const {
  if (!FParent) return Position;
  return TVector3(FParent->AbsoluteMatrix() * glm::vec4(Position, 1));
}

void TGLBaseSceneObject::SetAbsolutePosition(const TVector3& world) {
  // The parent's matrix must be invertible, so no ancestor may have a zero scale.
  Position = FParent ? TVector3(glm::inverse(FParent->AbsoluteMatrix()) * glm::vec4(world, 1)) : world;
}

TVector3 TGLBaseSceneObject::AbsoluteDirection() const {
  // The w of 0 leaves out the parent's translation; its scale still acts, which is why the result
  // is normalized again.
  TVector3 d = FParent ? TVector3(FParent->AbsoluteMatrix() * glm::vec4(Direction, 0)) : Direction;
  return glm::normalize(d);
}

TVector3 TGLBaseSceneObject::AbsoluteUp() const {
  TVector3 u = FParent ? TVector3(FParent->AbsoluteMatrix() * glm::vec4(Up, 0)) : Up;
  return glm::normalize(u);
}

// Name, position, orientation, visibility and place in the tree stay the target's own. The
// material is copied with its pictures, but its Shader pointer still refers to the same cel
// shader.
void TGLSprite::Assign(const TGLSprite& other) {
  Width = other.Width;
  Height = other.Height;
  Rotation = other.Rotation;
  MirrorU = other.MirrorU;
  MirrorV = other.MirrorV;
  NoZWrite = other.NoZWrite;
  Material = other.Material;
  Scale = other.Scale;
}

// ---- camera ----

TGLCamera::TGLCamera(std::string name) : TGLBaseSceneObject(std::move(name)) {
  Direction = {0, 0, -1};
}

void TGLCamera::MoveInView(float forward, float right, float up) {
  TVector3 f, r, u;
  if (TargetObject) {
    TVector3 u0 = AbsoluteUp();
    TVector3 toTarget = TargetObject->AbsolutePosition() - AbsolutePosition();
    if (glm::length(toTarget) < 1e-12f) return;  // sitting on the target: no view direction
    f = glm::normalize(toTarget);
    TVector3 fu = glm::cross(f, u0);
    r = glm::length(fu) > 1e-12f ? glm::normalize(fu) : TVector3(1, 0, 0);
    u = glm::cross(r, f);
  } else {
    f = AbsoluteDirection();
    u = AbsoluteUp();
    TVector3 fu = glm::cross(f, u);
    r = glm::length(fu) > 1e-12f ? glm::normalize(fu) : TVector3(1, 0, 0);
  }
  TVector3 delta(0);
  if (forward != 0) delta += forward * f;
  if (right != 0) delta += right * r;
  if (up != 0) delta += up * u;
  // The step is in world units, while Position is in the parent's. Under a parent scaled by 2, a
  // world step of 4 adds 2.
  if (Parent()) delta = TVector3(glm::inverse(Parent()->AbsoluteMatrix()) * glm::vec4(delta, 0));
  Position += delta;
}

// Works with the angle between the camera's up vector and the line from target to camera. A level
// camera is at 90 degrees, so a pitch of 10 gives 100 and lowers it. Only Position changes;
// ViewMatrix does the aiming at the target.
void TGLCamera::OrbitTarget(float pitch, float turn) {
  if (!TargetObject) return;
  TVector3 target = TargetObject->AbsolutePosition();
  TVector3 d = AbsolutePosition() - target;
  float dist = glm::length(d);
  if (dist < 1e-12f) return;
  TVector3 n = d / dist;
  TVector3 u0 = AbsoluteUp();
  TVector3 a = glm::cross(u0, n);
  // Straight above or below the target the cross product nearly vanishes, so X serves as the pitch
  // axis.
  a = glm::length(a) < 0.001f ? TVector3(1, 0, 0) : glm::normalize(a);
  // Rounding can push the dot product just past 1, where acos gives NaN.
  float current = std::acos(std::clamp(glm::dot(u0, n), -1.0f, 1.0f));
  // Stays about 1.4 degrees off both poles, where the view direction would line up with the up
  // vector.
  float newPitch = std::clamp(current + pitch * kPi / 180.0f, 0.025f, kPi - 0.025f);
  TVector3 v = glm::rotate(u0, newPitch, a);
  v = glm::rotate(v, turn * kPi / 180.0f, u0);
  SetAbsolutePosition(target + v * dist);
}

float TGLCamera::DistanceToTarget() const {
  if (!TargetObject) return 1;
  return glm::length(TargetObject->AbsolutePosition() - AbsolutePosition());
}

glm::mat4 TGLCamera::ViewMatrix() const {
  TVector3 eye = AbsolutePosition();
  TVector3 up = AbsoluteUp();
  TVector3 centre = TargetObject ? TargetObject->AbsolutePosition() : eye + AbsoluteDirection();
  // A camera sitting on its target looks along its own direction instead.
  if (glm::length(centre - eye) < 1e-12f) centre = eye + AbsoluteDirection();
  TVector3 f = glm::normalize(centre - eye);
  // lookAt needs an up vector that is not parallel to the view. Y stands in, or Z when the view
  // itself runs mostly along Y.
  if (glm::length(glm::cross(f, up)) < 1e-6f)
    up = std::abs(f.y) < 0.9f ? TVector3(0, 1, 0) : TVector3(0, 0, 1);
  return glm::lookAt(eye, centre, up);
}

// The focal length is in millimetres of a 96 dpi picture whose larger side spans 2 * NearPlane.
float TGLCamera::NearPlane(int width, int height) const {
  float maxDim = static_cast<float>(std::max(1, std::max(width, height)));
  // A focal length of 50 at 1024 x 768 with a bias of 1 gives 9600 / 26009.6, about 0.369.
  return FocalLength * 2.0f * 96.0f / (25.4f * maxDim) * NearPlaneBias;
}

glm::mat4 TGLCamera::ProjectionMatrix(int width, int height) const {
  float maxDim = static_cast<float>(std::max(1, std::max(width, height)));
  float n = NearPlane(width, height);
  // At 1024 x 768 with a bias of 1 the half sides are 1 and 0.75. The bias scales them and the
  // near distance alike, so it moves the near plane without changing the field of view.
  float halfW = NearPlaneBias * static_cast<float>(width) / maxDim;
  float halfH = NearPlaneBias * static_cast<float>(height) / maxDim;
  // DepthOfView is counted from the near plane, not from the eye.
  return glm::frustum(-halfW, halfW, -halfH, halfH, n, n + DepthOfView);
}
