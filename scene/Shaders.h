#pragma once
// GLSL programs of the renderer. Internal to the scene library.
#include <epoxy/gl.h>

namespace scene {

// Lit surfaces: per-pixel omni lights with attenuation, scene ambient, material colours,
// texture (modulate/replace, reflection mapping), banded cel shading, optional clip plane.
GLuint MakeSurfaceProgram();
// Dark outlines: back faces pushed out along their normals by a width in pixels.
GLuint MakeOutlineProgram();

}  // namespace scene
