// The camera operations a choreography relies on, against hand-computed values.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/GLScene.h"

namespace {

// The tolerance is absolute and wide enough for float rounding at the distances used here, up to
// about 10. The text in what is added to a failure, so a case inside a loop can be told from its
// neighbours.
void ExpectVec(const TVector3& actual, const TVector3& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// googletest builds a new fixture for each test, so positions and targets set in one test never
// reach the next.
class CameraMath : public ::testing::Test {
 protected:
  // scene must stay the first member: members are initialised in declaration order, and the two
  // pointers below are created through it.
  TGLScene scene;
  TGLCamera* camera = scene.AddNewObject<TGLCamera>("GLCamera1");
  TGLDummyCube* target = scene.AddNewObject<TGLDummyCube>("target");
};

// A camera starts out facing -Z, unlike the dummy cube in ObjectMathTest.cpp, whose default
// direction is +Z.
TEST_F(CameraMath, DefaultsLookAlongMinusZ) {
  ExpectVec(camera->Direction, {0, 0, -1}, "direction");
  ExpectVec(camera->Up, {0, 1, 0}, "up");
}

TEST_F(CameraMath, MoveInViewWithoutTargetUsesOwnAxes) {
  struct Case {
    float forward, right, up;
    TVector3 expected;
  } cases[] = {
      {1, 0, 0, {0, 2, 3}},
      {0, 1, 0, {1, 2, 4}},
      {0, 0, 1, {0, 3, 4}},
      {-0.002f, 0, -0.001f, {0, 1.999f, 4.002f}},
  };
  for (const Case& c : cases) {
    // MoveInView moves from the current position, so each case starts again from the same place.
    // With the default axes forward is -Z: one unit takes z from 4 to 3, and -0.002 takes it to
    // 4.002.
    camera->Position = {0, 2, 4};
    camera->MoveInView(c.forward, c.right, c.up);
    ExpectVec(camera->Position, c.expected,
              "move " + std::to_string(c.forward) + "," + std::to_string(c.right));
  }
}

TEST_F(CameraMath, MoveInViewWithTargetUsesTheLineOfSight) {
  target->Position = {3, 4, 0};
  camera->TargetObject = target;
  // F = (0.6, 0.8, 0); R = unit(F x +Y) = (0, 0, 1); U = R x F = (-0.8, 0.6, 0).
  struct Case {
    float forward, right, up;
    TVector3 expected;
  } cases[] = {{5, 0, 0, {3, 4, 0}}, {0, 2, 0, {0, 0, 2}}, {0, 0, 1, {-0.8f, 0.6f, 0}}, {0, 0, 0, {0, 0, 0}}};
  for (const Case& c : cases) {
    // The line of sight runs from the camera to the target, so it depends on the starting point.
    // The first case goes 5 * (0.6, 0.8, 0) and ends exactly on the target, where no direction is
    // left; the reset restores one for the next case.
    camera->Position = {0, 0, 0};
    camera->MoveInView(c.forward, c.right, c.up);
    ExpectVec(camera->Position, c.expected, "with target");
  }
}

TEST_F(CameraMath, MoveInViewConvertsIntoTheParentsCoordinates) {
  auto* rig = scene.AddNewObject<TGLDummyCube>("rig");
  rig->Position = {10, 0, 0};
  rig->Scale = {2, 2, 2};
  rig->AddChild(camera);
  // The position is set after AddChild, so it is in the rig's coordinates and puts the camera at
  // the rig's origin, world (10, 0, 0).
  camera->Position = {0, 0, 0};
  camera->MoveInView(0, 1, 0);
  // The move is one world unit. The rig's scale of 2 makes that 0.5 in Position, and 10 + 2 * 0.5
  // gives the world x of 11 below.
  ExpectVec(camera->Position, {0.5f, 0, 0}, "half a local unit");
  ExpectVec(camera->AbsolutePosition(), {11, 0, 0}, "one world unit");
}

TEST_F(CameraMath, OrbitTarget) {
  // The clamped cases stop 0.025 radians short of the vertical. At radius 10 a pitch of 100
  // therefore ends near (0, -9.997, 0.25) and does not pass over the pole.
  const float s = std::sin(0.025f), c = std::cos(0.025f);
  struct Case {
    const char* name;
    TVector3 start;
    float pitch, turn;
    TVector3 expected;
  } cases[] = {
      {"no change", {0, 0, 10}, 0, 0, {0, 0, 10}},
      {"positive pitch lowers", {0, 0, 10}, 30, 0, {0, -5, 8.660254f}},
      {"negative pitch raises", {0, 0, 10}, -30, 0, {0, 5, 8.660254f}},
      {"positive turn moves right", {0, 0, 10}, 0, 90, {10, 0, 0}},
      {"pitch clamped below", {0, 0, 10}, 100, 0, {0, -10 * c, 10 * s}},
      {"pitch clamped above", {0, 0, 10}, -100, 0, {0, 10 * c, 10 * s}},
      {"straight above: X axis fallback", {0, 10, 0}, 30, 0, {0, 8.660254f, 5}},
      {"pitch and turn", {0, 0, 10}, 30, 90, {8.660254f, -5, 0}},
  };
  camera->TargetObject = target;
  for (const Case& k : cases) {
    camera->Position = k.start;
    // In the last case the pitch of 30 gives y = -10 * sin 30 = -5 and leaves a horizontal
    // distance of 8.66, which the turn of 90 then swings from +Z to +X.
    camera->OrbitTarget(k.pitch, k.turn);
    ExpectVec(camera->Position, k.expected, k.name);
    // Orbiting must keep the radius, in the clamped cases too.
    EXPECT_NEAR(camera->DistanceToTarget(), 10, 1e-4f) << k.name;
  }
}

TEST_F(CameraMath, OrbitKeepsTheTargetPositionAsCentre) {
  target->Position = {0, 1, 0};
  camera->Position = {0, 1, 5};
  camera->TargetObject = target;
  // The offset from the target is (0, 0, 5). Turning by -90 makes it (-5, 0, 0), and adding the
  // centre (0, 1, 0) back gives the expected position.
  camera->OrbitTarget(0, -90);
  ExpectVec(camera->Position, {-5, 1, 0}, "turned left around (0, 1, 0)");
}

TEST_F(CameraMath, OrbitWithoutTargetDoesNothing) {
  camera->Position = {0, 2, 4};
  camera->OrbitTarget(30, 30);
  ExpectVec(camera->Position, {0, 2, 4}, "unchanged");
}

TEST_F(CameraMath, DistanceToTarget) {
  // Without a target the result is 1, not 0.
  EXPECT_FLOAT_EQ(camera->DistanceToTarget(), 1);  // no target
  target->Position = {3, 4, 0};
  camera->TargetObject = target;
  EXPECT_NEAR(camera->DistanceToTarget(), 5, 1e-5f);
}

TEST_F(CameraMath, ViewFollowsTheTarget) {
  camera->Position = {0, 2, 4};
  target->Position = {0, 2, -6};
  camera->TargetObject = target;
  // The target is 10 units straight ahead. Eye space looks along -Z, so it lands on the axis at z
  // = -10.
  glm::vec4 eye = camera->ViewMatrix() * glm::vec4(0, 2, -6, 1);
  EXPECT_NEAR(eye.x, 0, 1e-5f);
  EXPECT_NEAR(eye.y, 0, 1e-5f);
  EXPECT_NEAR(eye.z, -10, 1e-4f);
}

}  // namespace
