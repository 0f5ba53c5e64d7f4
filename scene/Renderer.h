#pragma once
// The OpenGL 3.3 core renderer: draws a scene from a camera into the current framebuffer.
// Needs a current GL context for its whole life. GPU copies of meshes and pictures are made on
// first use and kept; a frame after that allocates nothing.
#include <memory>

#include "scene/Coverage.h"
#include "scene/SceneTypes.h"

class TGLScene;
class TGLCamera;

namespace scene {

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws into the bound framebuffer's (0, 0, width, height); the HUD spans 1024 x 768 units
  // scaled to that size.
  void Render(TGLScene& scene, const TGLCamera* camera, int width, int height, const TColor& background,
              const TColor& ambient);
  // Compiles the shader programs the scene's objects need, hidden ones included, so that no
  // later frame waits for a compiler when an object first appears. The first Render does it
  // for a scene it has not seen.
  void Prepare(TGLScene& scene);
  // Where the last Render drew on its picture; the rest holds the background colour.
  const Coverage& Covered() const;

 private:
  struct State;
  std::unique_ptr<State> S;
};

}  // namespace scene
