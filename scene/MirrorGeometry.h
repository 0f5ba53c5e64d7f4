#pragma once
// A mirror's geometry, from its world matrix (its quad spans x and y, it faces +z) and its
// width and height: its plane, the planes standing on its edges, and the reflection in it.
// Internal to the scene library.
#include <glm/glm.hpp>

namespace scene {

// The mirror's plane, normal towards its front: points in front have a positive distance.
glm::vec4 MirrorPlane(const glm::mat4& world);

// The four planes standing on the mirror's edges, facing in: points above the mirror's outline
// (in front of it or behind) are inside all four.
void MirrorSides(const glm::mat4& world, float width, float height, glm::vec4 (&sides)[4]);

// The affine map that mirrors world space in `plane` (a unit normal and its offset).
glm::mat4 ReflectionIn(const glm::vec4& plane);

// Whether the eye is in front of the mirror and above its outline. Then anything cut to the
// space above the outline is seen mirrored only through the mirror: the line of sight to a
// reflected point crosses the plane between the eye and the point, so inside the outline.
bool SeesReflectionOnlyThroughMirror(const glm::mat4& world, float width, float height, const glm::vec3& eye);

}  // namespace scene
