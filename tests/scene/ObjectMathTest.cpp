// Orientation of scene objects: angle setters, relative rotations, local axes, world positions.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "scene/GLScene.h"

namespace {

// The tolerance is tighter than the camera tests use, as the values here stay small.
void ExpectVec(const TVector3& actual, const TVector3& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

struct RotationCase {
  const char* name;
  // This is a plain function pointer, so the lambdas in the table can't capture anything; all they
  // need comes in through the parameter.
  void (*apply)(TGLBaseSceneObject&);
  TVector3 direction, up;
};

TEST(ObjectMath, RotationsFromDefaultOrientation) {
  // Default orientation: direction +Z, up +Y, so right (direction x up) is -X.
  const RotationCase cases[] = {
      {"pitch angle 90 stands a Z-up model upright",
       [](TGLBaseSceneObject& o) { o.SetPitchAngle(90); },
       {0, 1, 0},
       {0, 0, -1}},
      {"pitch angle set twice rotates once",
       [](TGLBaseSceneObject& o) {
         o.SetPitchAngle(90);
         // The setter takes an absolute angle, so the second call must add nothing. Adding up
         // would give 180 and a direction of -Z.
         o.SetPitchAngle(90);
       },
       {0, 1, 0},
       {0, 0, -1}},
      {"pitch angle back to 0 restores",
       [](TGLBaseSceneObject& o) {
         o.SetPitchAngle(90);
         // Going from 90 to 0 has to undo the first rotation, both for the direction and for up.
         o.SetPitchAngle(0);
       },
       {0, 0, 1},
       {0, 1, 0}},
      {"turn angle 90 about up", [](TGLBaseSceneObject& o) { o.SetTurnAngle(90); }, {1, 0, 0}, {0, 1, 0}},
      {"roll angle 90 about direction",
       [](TGLBaseSceneObject& o) { o.SetRollAngle(90); },
       {0, 0, 1},
       {-1, 0, 0}},
      {"turn by adds up",
       [](TGLBaseSceneObject& o) {
         o.Turn(30);
         // Turn is relative, unlike the setters: 30 + 60 ends at the same place as
         // SetTurnAngle(90).
         o.Turn(60);
       },
       {1, 0, 0},
       {0, 1, 0}},
      {"pitch by -90 looks down", [](TGLBaseSceneObject& o) { o.Pitch(-90); }, {0, -1, 0}, {0, 0, 1}},
      {"roll by 180", [](TGLBaseSceneObject& o) { o.Roll(180); }, {0, 0, 1}, {0, -1, 0}},
      {"turn after pitch uses the new up",
       [](TGLBaseSceneObject& o) {
         o.Pitch(90);
         // After the pitch, direction is +Y and up is -Z. Turning about that up takes the
         // direction to +X; turning about world +Y would leave it where it is.
         o.Turn(90);
       },
       {1, 0, 0},
       {0, 0, -1}},
  };
  for (const RotationCase& c : cases) {
    // A new object for each case, because the rotations build on the orientation already there.
    TGLDummyCube o;
    c.apply(o);
    ExpectVec(o.Direction, c.direction, c.name);
    ExpectVec(o.Up, c.up, c.name);
  }
}

TEST(ObjectMath, AngleSettersStoreTheirValue) {
  TGLDummyCube o;
  o.SetTurnAngle(10);
  o.SetPitchAngle(20);
  o.SetRollAngle(-30);
  EXPECT_FLOAT_EQ(o.TurnAngle(), 10);
  EXPECT_FLOAT_EQ(o.PitchAngle(), 20);
  EXPECT_FLOAT_EQ(o.RollAngle(), -30);
  o.Turn(45);  // relative rotations leave the stored angles alone
  // The stored angle is therefore what was last set, not the object's full orientation: here 55
  // degrees of turn have been applied and 10 is reported.
  EXPECT_FLOAT_EQ(o.TurnAngle(), 10);
}

TEST(ObjectMath, LocalAxesAreUpCrossDirectionUpDirection) {
  TGLFreeForm model;
  model.Direction = {0, 1, 0};
  model.Up = {0, 0, -1};
  // With this scale 100 file units become 1 world unit, which is why the probe points below lie
  // 100 from the origin.
  model.Scale = {0.01f, 0.01f, 0.01f};
  model.Position = {0, -0.99f, 2};
  glm::mat4 m = model.LocalMatrix();
  // A Z-up file stands upright: its +Z goes to world +Y, its -Y (front) towards the camera at +Z.
  ExpectVec(TVector3(m * glm::vec4(0, 0, 100, 1)), {0, 0.01f, 2}, "model up");
  // Local y follows Up, which is world -Z. So -100 becomes +1 along z, and 2 + 1 = 3.
  ExpectVec(TVector3(m * glm::vec4(0, -100, 0, 1)), {0, -0.99f, 3}, "model front");
  // Local x is Up x Direction = (0, 0, -1) x (0, 1, 0) = +X.
  ExpectVec(TVector3(m * glm::vec4(100, 0, 0, 1)), {1, -0.99f, 2}, "model right");
}

TEST(ObjectMath, AbsolutePositionThroughParents) {
  TGLScene scene;
  auto* group = scene.AddNewObject<TGLDummyCube>("group");
  group->Position = {1, 2, 3};
  group->Scale = {2, 2, 2};
  group->SetPitchAngle(90);  // local Z becomes world +Y
  auto* child = scene.AddNewObject<TGLSphere>("child", group);
  child->Position = {0, 0, 1};
  // The child's (0, 0, 1) is doubled by the scale and tilted to +Y by the pitch, so it adds 2 to
  // the group's y.
  ExpectVec(child->AbsolutePosition(), {1, 4, 3}, "child");
  child->SetAbsolutePosition({1, 2, 5});
  // World (1, 2, 5) is 2 along +Z from the group. Dividing by the scale leaves 1, and since local
  // y points to -Z the result is y = -1.
  ExpectVec(child->Position, {0, -1, 0}, "back into the parent's coordinates (its up is world -Z)");
  EXPECT_EQ(scene.FindSceneObject("child"), child);
  // Find checks the type as well as the name: the object exists but is a sphere, so asking for a
  // camera gives null.
  EXPECT_EQ(scene.Find<TGLCamera>("child"), nullptr);
}

TEST(ObjectMath, VisibilityFollowsAncestors) {
  TGLScene scene;
  auto* group = scene.AddNewObject<TGLDummyCube>("group");
  auto* child = scene.AddNewObject<TGLCube>("child", group);
  EXPECT_TRUE(child->VisibleInScene());
  // Only the group's flag changes; the child's own Visible isn't touched, yet it must count as
  // hidden.
  group->Visible = false;
  EXPECT_FALSE(child->VisibleInScene());
}

}  // namespace
