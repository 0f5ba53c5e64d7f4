#pragma once
// Anti-aliasing as one pass over the drawn picture. Multisampling would smooth the same edges,
// but a software rasteriser pays for every sample on every pass (the mirror draws the scene
// twice): four samples made the show's frame four times as long; this pass reads each pixel's
// neighbourhood once.
// Internal to the scene library; needs the GL context it was made in.
#include <epoxy/gl.h>

#include <vector>

#include "scene/Coverage.h"
#include "scene/GLHandle.h"

namespace scene {

class EdgeSmoothing {
 public:
  EdgeSmoothing();

  // Draws the picture in `texture` (width x height) smoothed into the bound draw framebuffer,
  // its bottom left corner at (x, y); with `only`, just the cells marked there (the caller
  // fills the rest).
  void Apply(GLuint texture, int x, int y, int width, int height, const Coverage* only = nullptr);

 private:
  GLProgram Program;
  GLVertexArray Cells;
  GLBuffer CellCorners;
  std::vector<float> Corners;  // x, y in the target's normalized coordinates, six per rectangle
  GLint Picture = -1, Size = -1;
};

}  // namespace scene
