// The shapes a model is made of, in local coordinates (Z up; a "facing" shape such as a decal
// lies in the XY plane and faces +Z). Each adds triangles through the builder.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "tools/modelgen/Glyphs.h"
#include "tools/modelgen/MeshBuilder.h"
#include "tools/modelgen/Outline.h"

namespace modelgen {

// Box from min to max whose edges are rounded with the radius in the given number of steps
// (one step gives a bevel). UVs span each face.
void AddRoundedBox(MeshBuilder& b, glm::vec3 min, glm::vec3 max, float radius, int segments);

// A counter-clockwise outline in the plane across the axis (axis x: outline in y z; y: z x;
// z: x y), extruded from one coordinate to another along the axis. Caps are flat.
void AddExtrusion(MeshBuilder& b, const Outline& outline, int axis, float from, float to, float bevel = 0);

// Cylinder around the axis through center, length along it, sides smoothable, flat caps.
void AddCylinder(MeshBuilder& b, glm::vec3 center, int axis, float radius, float length, int segments);

// Ring around the Z axis: major radius to the tube's centre, minor radius of the tube.
void AddTorus(MeshBuilder& b, glm::vec3 center, float major, float minor, int segments, int sides);

// Flat rectangle centred at center, facing +Z, UVs (0,0) at its lower left to (1,1).
void AddDecal(MeshBuilder& b, glm::vec3 center, glm::vec2 size);

// Key cap: a frustum standing on the rectangle, its top inset by taper on every side; no bottom.
void AddKeyCap(MeshBuilder& b, glm::vec3 baseCenter, glm::vec2 size, float height, float taper);

// Pixel lettering of the glyph set, lying in the XY plane from origin (its lower left, or its
// lower centre when centred), one pixel = pixel units; each run of lit pixels is a box of the
// given depth with bevelled edges, or, at depth 0, a flat quad facing +Z that also covers the
// same run in the rows below.
void AddPixelText(MeshBuilder& b, const Glyphs& glyphs, const std::u32string& text, glm::vec3 origin,
                  float pixel, float depth, float bevel, bool centred);
// Width of that lettering in pixels.
int PixelTextWidth(const Glyphs& glyphs, const std::u32string& text);

}  // namespace modelgen
