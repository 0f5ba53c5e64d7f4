#pragma once
// The scene description: a small text format that names every object of a scene with its kind,
// parent and settings, and its reader, which builds the scene graph.
//
//   # a comment
//   object Collection1 TGLDummyCube
//     CubeSize 1
//   object GLMirror1 TGLMirror parent Collection1
//     Position 0 -1 0
//     Material.FrontProperties.Diffuse 1 1 1 0.65
//     Material.BlendingMode bmTransparency
//   object GLSpaceText1 TGLSpaceText parent collection5
//     Text "A Real Emulator?"
//
// An `object` line starts a component (`object NAME KIND [parent PARENT]`); the lines after it
// set its settings (`Setting value...`): numbers, identifiers, true/false, names of other objects
// and strings in double quotes (\" and \\ escape). Siblings keep the order of the file (render
// order). docs/ARCHITECTURE.md lists every kind and setting.
#include <functional>
#include <string>
#include <string_view>

#include "scene/SceneTypes.h"

class TGLScene;
class TGLFreeForm;
class TGLTextureImage;
class TGLFullScreenViewer;
class TGLCadencer;

namespace scene {

// A description that cannot be read; what() starts with "line N: ".
class DescriptionError : public Error {
 public:
  DescriptionError(int line, const std::string& message);
  int Line;
};

struct DescriptionOptions {
  // Components that are not part of the scene graph; their settings apply when given.
  TGLFullScreenViewer* Viewer = nullptr;
  TGLCadencer* Cadencer = nullptr;
  // Folder that relative model and picture paths start from.
  std::string BaseDir;
  // When false, `Model` and `...Image` settings are checked but no file is read.
  bool LoadFiles = true;
};

// Builds the description's objects into scene (under its root). Models are loaded after all
// settings were read, in the order of the file. Throws DescriptionError (and scene::Error from a
// model or picture, prefixed with its line).
void LoadSceneDescription(std::string_view text, TGLScene& scene, const DescriptionOptions& options = {});
void LoadSceneDescriptionFile(const std::string& path, TGLScene& scene, DescriptionOptions options = {});

}  // namespace scene
