// sceneview: loads a scene description, draws N frames from a camera and writes PNG screenshots.
//
//   sceneview SCENE.txt [--frames N] [--out PREFIX] [--camera NAME] [--position X Y Z]
//             [--target NAME] [--orbit PITCH TURN] [--size W H] [--fullscreen] [--show SECONDS]
//
// Writes PREFIX.png for one frame, PREFIX-0000.png ... for more. Runs under any X display
// (Xvfb included). --orbit turns the camera around its target by that much per frame.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "scene/GLFullScreenViewer.h"
#include "scene/GLScene.h"
#include "scene/SceneDescription.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: sceneview SCENE.txt [--frames N] [--out PREFIX] [--camera NAME]\n"
               "                 [--position X Y Z] [--target NAME] [--orbit PITCH TURN]\n"
               "                 [--size W H] [--fullscreen] [--show SECONDS]\n");
  return 2;
}

// True only if strtod used up the whole text and found a number: "12x" and "" fail. value is
// overwritten even on failure, which does no harm here because a failed option ends in Usage.
bool Number(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string scenePath = argv[1], out = "sceneview", cameraName, targetName;
  int frames = 1;
  double show = 0;
  bool havePosition = false, fullScreen = false;
  double position[3] = {}, orbit[2] = {}, size[2] = {1024, 768};
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    // Whether n more arguments follow option i: with argc 4 and i 2, need(1) holds and need(2)
    // does not.
    auto need = [&](int n) { return i + n < argc; };
    double v = 0;
    // The range is part of the condition, so a bad value matches no branch and ends in Usage. It
    // also keeps the cast to int within range, and a NaN fails the comparisons.
    if (a == "--frames" && need(1) && Number(argv[i + 1], v) && v >= 1 && v <= 100000) {
      frames = static_cast<int>(v);
      i += 1;
    } else if (a == "--out" && need(1)) {
      out = argv[++i];
    } else if (a == "--camera" && need(1)) {
      cameraName = argv[++i];
    } else if (a == "--target" && need(1)) {
      targetName = argv[++i];
    } else if (a == "--position" && need(3) && Number(argv[i + 1], position[0]) &&
               Number(argv[i + 2], position[1]) && Number(argv[i + 3], position[2])) {
      havePosition = true;
      i += 3;
    } else if (a == "--orbit" && need(2) && Number(argv[i + 1], orbit[0]) && Number(argv[i + 2], orbit[1])) {
      i += 2;
    } else if (a == "--size" && need(2) && Number(argv[i + 1], size[0]) && Number(argv[i + 2], size[1]) &&
               size[0] >= 64 && size[1] >= 64 && size[0] <= 8192 && size[1] <= 8192) {
      i += 2;
    } else if (a == "--show" && need(1) && Number(argv[i + 1], show) && show >= 0) {
      i += 1;
    } else if (a == "--fullscreen") {
      fullScreen = true;
    } else {
      return Usage();
    }
  }

  TGLScene scene;
  TGLFullScreenViewer viewer;
  viewer.FullScreen = fullScreen;
  viewer.VSync = false;
  viewer.Caption = "sceneview";
  scene::DescriptionOptions options;
  options.Viewer = &viewer;
  try {
    scene::LoadSceneDescriptionFile(scenePath, scene, options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sceneview: %s\n", e.what());
    return 1;
  }
  // Set after loading because the loader was handed this viewer: the size and mode of the command
  // line, defaults included, replace whatever the description may have put there.
  viewer.Width = static_cast<int>(size[0]);
  viewer.Height = static_cast<int>(size[1]);
  viewer.FullScreen = fullScreen;
  viewer.Scene = &scene;

  // Without --camera, the viewer's own camera comes first, then the search below. A name that is
  // not found gets no substitute and ends in the error further down.
  TGLCamera* camera = cameraName.empty() ? viewer.Camera : scene.Find<TGLCamera>(cameraName);
  if (!camera && cameraName.empty()) {
    // The first camera of the scene, else a default one looking at the origin from +Z.
    std::vector<TGLBaseSceneObject*> stack(scene.Objects.Children().rbegin(),
                                           scene.Objects.Children().rend());
    // Walks the tree depth first, parents before children. Children are pushed in reverse so that
    // the first one is popped next: with A and B at the top and C under A, the order is A, C, B.
    while (!stack.empty() && !camera) {
      TGLBaseSceneObject* o = stack.back();
      stack.pop_back();
      camera = dynamic_cast<TGLCamera*>(o);
      stack.insert(stack.end(), o->Children().rbegin(), o->Children().rend());
    }
    if (!camera) {
      camera = scene.AddNewObject<TGLCamera>("sceneview camera");
      camera->Position = {0, 2, 4};
      camera->FocalLength = 150;
      camera->NearPlaneBias = 0.01f;
    }
  }
  if (!camera) {
    std::fprintf(stderr, "sceneview: no camera named %s\n", cameraName.c_str());
    return 1;
  }
  // Moves whichever camera was chosen, also one from the scene.
  if (havePosition)
    camera->Position = {static_cast<float>(position[0]), static_cast<float>(position[1]),
                        static_cast<float>(position[2])};
  if (!targetName.empty()) {
    // A misspelled target is an error, not a view without one.
    camera->TargetObject = scene.FindSceneObject(targetName);
    if (!camera->TargetObject) {
      std::fprintf(stderr, "sceneview: no object named %s\n", targetName.c_str());
      return 1;
    }
  }
  viewer.Camera = camera;

  try {
    viewer.Activate();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sceneview: %s\n", e.what());
    return 1;
  }
  std::vector<uint8_t> pixels;
  int written = 0;
  // Closing the window ends the loop early; the pictures written so far stay and are counted.
  for (int frame = 0; frame < frames && viewer.Active(); ++frame) {
    // The first picture shows the starting view and each later one adds a step: three frames with
    // --orbit 0 10 are turned by 0, 10 and 20.
    if (frame > 0 && (orbit[0] != 0 || orbit[1] != 0))
      camera->OrbitTarget(static_cast<float>(orbit[0]), static_cast<float>(orbit[1]));
    viewer.ProcessEvents();
    // Handling events can close the window, so this is asked again before drawing.
    if (!viewer.Active()) break;
    try {
      viewer.Render();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "sceneview: %s\n", e.what());
      return 1;
    }
    viewer.ReadPixels(pixels);
    // Four bytes make a pixel, so 3, 7, 11 and so on are the alpha bytes. Any lower value left
    // there by drawing would make the PNG partly see-through.
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;  // a screenshot is opaque
    char suffix[32];
    // A single picture's pattern has no place for the frame number, and the extra argument is then
    // ignored. Frame 7 of several gives "-0007.png"; the highest possible, 99999, simply takes
    // five digits.
    std::snprintf(suffix, sizeof suffix, frames == 1 ? ".png" : "-%04d.png", frame);
    std::string file = out + suffix;
    if (!stbi_write_png(file.c_str(), viewer.Width, viewer.Height, 4, pixels.data(), viewer.Width * 4)) {
      std::fprintf(stderr, "sceneview: cannot write %s\n", file.c_str());
      return 1;
    }
    ++written;
  }
  // Counting in double seconds lets --show take fractions. With the default of 0 the time is
  // already up and the loop never runs.
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(show);
  while (viewer.Active() && std::chrono::steady_clock::now() < until) {
    viewer.ProcessEvents();
    viewer.Render();
    // The pause holds redrawing to at most about 100 times a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  viewer.Deactivate();
  std::printf("sceneview: wrote %d picture%s\n", written, written == 1 ? "" : "s");
  return 0;
}
