// A mirror's planes and the reflection in it, for a mirror placed as the show's floor is.
#include <gtest/gtest.h>

#include "scene/GLScene.h"
#include "scene/MirrorGeometry.h"

namespace {

// 8 x 6 floor at y = -1, facing up; its local y runs along world z.
struct MirrorGeometry : ::testing::Test {
  // scene has to come before mirror, which is created through it.
  TGLScene scene;
  TGLMirror* mirror = scene.AddNewObject<TGLMirror>("floor");
  MirrorGeometry() {
    mirror->Position = {0, -1, 0};
    mirror->Direction = {0, 1, 0};
    // Up has to change together with Direction: objects start with up at +Y, which would be
    // parallel to the new direction.
    mirror->Up = {0, 0, 1};
    mirror->Width = 8;
    mirror->Height = 6;
  }
  // The mirror is given no parent object here, so its local matrix serves as its world matrix.
  glm::mat4 World() const { return mirror->LocalMatrix(); }
};

TEST_F(MirrorGeometry, ReflectionIsSeenOnlyThroughItFromAboveItsOutline) {
  const struct {
    const char* where;
    glm::vec3 eye;
    bool onlyThrough;
  } cases[] = {
      {"above the middle", {0, 2, 0}, true},     {"above a corner, just inside", {3.9f, 0.5f, 2.9f}, true},
      {"beyond the width", {4.5f, 2, 0}, false}, {"beyond the depth", {0, 2, -3.5f}, false},
      {"on the plane", {0, -1, 0}, false},       {"below the floor", {0, -2, 0}, false},
  };
  // The outline reaches half the size each way, 4 along x and 3 along z: an eye at (3.9, 2.9) is
  // inside, while x = 4.5 or z = -3.5 is outside. An eye on the plane or behind it gives false.
  for (const auto& c : cases)
    EXPECT_EQ(scene::SeesReflectionOnlyThroughMirror(World(), mirror->Width, mirror->Height, c.eye),
              c.onlyThrough)
        << c.where;
}

TEST_F(MirrorGeometry, ReflectionMirrorsAcrossThePlaneAndKeepsItsPoints) {
  const glm::vec4 plane = scene::MirrorPlane(World());
  // The plane has unit length and its positive side faces up: y = 3 lies 3 - (-1) = 4 above the
  // floor.
  EXPECT_NEAR(glm::dot(plane, glm::vec4(0, 3, 0, 1)), 4, 1e-5f) << "distance above the floor";
  const glm::mat4 reflect = scene::ReflectionIn(plane);
  const glm::vec4 above = reflect * glm::vec4(1, 2, -3, 1), on = reflect * glm::vec4(-2, -1, 5, 1);
  // Across y = -1 a height y becomes -2 - y, so 2 goes to -4 while x and z stay. A point at y = -1
  // maps to itself.
  EXPECT_NEAR(glm::distance(glm::vec3(above), glm::vec3(1, -4, -3)), 0, 1e-5f);
  EXPECT_NEAR(glm::distance(glm::vec3(on), glm::vec3(-2, -1, 5)), 0, 1e-5f);
  // A negative determinant means front faces look like back faces once reflected, which matters to
  // code that culls by winding.
  EXPECT_LT(glm::determinant(glm::mat3(reflect)), 0) << "turns the winding of triangles";
}

}  // namespace
