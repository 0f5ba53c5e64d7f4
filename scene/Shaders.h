#pragma once
// GLSL programs of the renderer. Internal to the scene library.
#include <epoxy/gl.h>

#include "scene/GLHandle.h"

namespace scene {

// What a surface program does; each combination is its own program, so that no fragment
// pays for a branch it does not take (software rasterisers run every branch of a shader).
enum SurfaceFeature : unsigned {
  kSurfaceLit = 1,         // omni lights, scene ambient and material colours; else the diffuse colour
  kSurfaceCel = 2,         // lit in three bands instead of smoothly
  kSurfaceModulate = 4,    // texture times the colour
  kSurfaceReplace = 8,     // texture instead of the colour, alpha from both
  kSurfaceReflection = 16  // texture coordinates from sphere-map reflection instead of the mesh's
};
constexpr unsigned kSurfaceFeatureCombinations = 32;

// Lighting is computed per vertex, as fixed-function OpenGL does; the cel bands are cut per
// fragment from the interpolated light level. Every program takes the same uniforms.
GLProgram MakeSurfaceProgram(unsigned features);
// Dark outlines: back faces pushed out along their normals by a width in pixels.
GLProgram MakeOutlineProgram();
// Anti-aliasing of a drawn picture: a full-screen pass that blends across high-contrast edges.
GLProgram MakeEdgeSmoothingProgram();

}  // namespace scene
