// Frames of a scene like the show's: three meshes of about the show's models' size (one
// cel-shaded), a mirror floor, glowing sprites, 3D text, HUD text and sprite, and a 512 x 256
// texture upload every frame, drawn at 1024 x 768. Reports frames per second, the 99th
// percentile frame time and the process's CPU time per frame (the rasteriser's threads
// included), which a busy machine disturbs far less than the wall clock: compare variants by it.
//   tests/scene/with-xvfb.sh build/bench/scene/scene_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <vector>

#include "scene/GLFullScreenViewer.h"
#include "scene/GLScene.h"

namespace {

// A bumpy torus of about `triangles` triangles.
void MakeMesh(TGLFreeForm& form, int triangles, TGLLibMaterial* material) {
  // Each of the ring * ring cells gives two triangles, and the root is rounded down: 15000 asked
  // for gives ring = 86 and 14792 triangles, 1000 gives 22 and 968.
  int ring = static_cast<int>(std::sqrt(triangles / 2.0));
  TMeshObject mesh;
  // Both loops include ring itself: the last row and column repeat the positions of the first, but
  // with texture coordinate 1 instead of 0, so the texture does not run backwards across the seam.
  for (int i = 0; i <= ring; ++i)
    for (int j = 0; j <= ring; ++j) {
      float u = 6.2831853f * i / ring, v = 6.2831853f * j / ring;
      // The tube's radius swings between 0.32 and 0.38. The normals below are those of a smooth
      // torus and leave the bumps out.
      float r = 0.35f + 0.03f * std::sin(7 * u) * std::cos(5 * v);
      TVector3 centre(std::cos(u), std::sin(u), 0);
      TVector3 n(std::cos(u) * std::cos(v), std::sin(u) * std::cos(v), std::sin(v));
      mesh.Vertices.push_back(centre + r * n);
      mesh.Normals.push_back(n);
      mesh.TexCoords.emplace_back(static_cast<float>(i) / ring, static_cast<float>(j) / ring);
    }
  for (int i = 0; i < ring; ++i)
    for (int j = 0; j < ring; ++j) {
      // A row holds ring + 1 vertices, so b is a's neighbour in the next row. The cell is split
      // along the edge from b to a + 1, and both triangles wind the same way.
      uint32_t a = i * (ring + 1) + j, b = a + ring + 1;
      for (uint32_t k : {a, b, a + 1, a + 1, b, b + 1}) mesh.Indices.push_back(k);
    }
  mesh.LibMaterial = material;
  form.MeshObjects.push_back(std::move(mesh));
  ++form.MeshVersion;
}

// Materials and HUD text keep the addresses of cel and font, so a copy of this struct would still
// point into the one it was copied from. Build it in place and keep it there while the scene is
// drawn.
struct ShowLikeScene {
  TGLScene scene;
  TGLMaterialLibrary library;
  TGLCelShader cel;
  TGLWindowsBitmapFont font;
  TGLPlane* screen = nullptr;

  explicit ShowLikeScene(int triangles) {
    // Position, then constant attenuation, where a larger value means a dimmer light.
    for (auto [x, y, z, att] :
         {std::array<float, 4>{1, 400, 20, 5}, {0, 2, 2, 0.4f}, {1.73f, -0.23f, 1.35f, 3}}) {
      auto* light = scene.AddNewObject<TGLLightSource>("light");
      light->Position = {x, y, z};
      light->ConstAttenuation = att;
    }
    auto* group = scene.AddNewObject<TGLDummyCube>("Collection1");
    auto* mirror = scene.AddNewObject<TGLMirror>("GLMirror1", group);
    // Facing straight up at y = -1 makes the mirror a floor. Up has to be another axis than
    // Direction, hence z.
    mirror->Position = {0, -1, 0};
    mirror->Direction = {0, 1, 0};
    mirror->Up = {0, 0, 1};
    mirror->Width = mirror->Height = 40;
    mirror->Material.FrontProperties.Diffuse = {1, 1, 1, 0.65f};
    mirror->Material.BlendingMode = bmTransparency;

    TGLLibMaterial* red = library.AddOrGet("_Red_");
    red->Material.FrontProperties.Diffuse = {0.9f, 0.1f, 0.1f, 1};
    red->Material.Shader = &cel;
    TGLLibMaterial* beige = library.AddOrGet("beige");
    beige->Material.FrontProperties.Diffuse = {0.8f, 0.75f, 0.6f, 1};
    beige->Material.Texture.Disabled = false;
    uint8_t* bits = beige->Material.Texture.Image.SetSize(64, 64);
    // Setting the top bit keeps every byte between 128 and 255, so the texture is bright and its
    // alpha is never below half.
    for (int i = 0; i < 64 * 64 * 4; ++i) bits[i] = static_cast<uint8_t>((i * 7) | 0x80);
    const struct {
      const char* name;
      TVector3 position;
      TGLLibMaterial* material;
    } models[] = {
        {"c64", {0, -0.5f, 2}, beige}, {"drive", {-3, -0.5f, -1.5f}, red}, {"monitor", {0, 0.5f, -2}, beige}};
    for (const auto& m : models) {
      auto* form = scene.AddNewObject<TGLFreeForm>(m.name, group);
      form->Position = m.position;
      form->Scale = {1.5f, 1.5f, 1.5f};
      form->SetPitchAngle(90);
      MakeMesh(*form, triangles, m.material);
    }
    screen = scene.AddNewObject<TGLPlane>("GLPlane1", group);
    screen->Position = {0, 2, 0};
    screen->Width = 3.8f;
    screen->Height = 3;
    // The benchmark rewrites this image every frame through TextureEx[0] and assumes 512 x 256
    // pixels; index and size must change in both places.
    TGLTextureExItem& item = screen->Material.TextureExItem(0);
    item.Texture.Disabled = false;
    item.Texture.TextureMode = tmReplace;
    item.TextureScale = {0.75f, 1, 1};
    item.Texture.Image.SetSize(512, 256);
    for (TVector3 p : {TVector3(1.73f, -0.23f, 1.35f), TVector3(-5.42f, -0.79f, 0.64f)}) {
      auto* sprite = scene.AddNewObject<TGLSprite>("glow", group);
      sprite->Position = p;
      sprite->Width = sprite->Height = 0.5f;
      // Without depth writes a glow does not hide what is drawn behind it later.
      sprite->NoZWrite = true;
      sprite->Material.FrontProperties.Emission = {1, 0, 0, 1};
      sprite->Material.BlendingMode = bmAdditive;
    }
    auto* text = scene.AddNewObject<TGLSpaceText>("GLSpaceText1", group);
    text->Text = "A Real Emulator?";
    text->Position = {0, 3.8f, 0};
    text->Scale = {0.3f, 0.3f, 0.3f};
    text->Material.FrontProperties.Emission = {1, 0.5f, 0, 1};
    text->Material.BlendingMode = bmAdditive;
    auto* hud = scene.AddNewObject<TGLHUDText>("GLHUDText1");
    hud->BitmapFont = &font;
    hud->Text = "F12 = RESET C64  ESC = RUN/STOP  F11 = RESTORE   RIGHT MOUSE = ZOOM   LEFT MOUSE = EXIT";
    hud->Position = {512, 0, 0};
    hud->Alignment = taCenter;
    auto* emblem = scene.AddNewObject<TGLHUDSprite>("GLHUDSprite1");
    // Taken as the centre of a 128 pixel square, this fits the emblem exactly into the corner of a
    // 1024 x 768 picture, just as 512 above is the middle of its width.
    emblem->Position = {960, 704, 0};
    emblem->Width = emblem->Height = 128;
    emblem->Material.BlendingMode = bmAdditive;
  }
};

// Arguments: mirror on, cel outlines on, triangles per model, edge smoothing on.
void BM_ShowLikeFrame(benchmark::State& state) {
  ShowLikeScene show(static_cast<int>(state.range(2)));
  show.scene.Find<TGLMirror>("GLMirror1")->Visible = state.range(0) != 0;
  if (state.range(1) == 0) show.cel.CelShaderOptions = 0;
  TGLFullScreenViewer viewer;
  viewer.AntiAlias = state.range(3) != 0;
  viewer.FullScreen = false;
  // Waiting for the display's refresh would cap the frame rate and hide the differences between
  // variants.
  viewer.VSync = false;
  viewer.Scene = &show.scene;
  auto* camera = show.scene.AddNewObject<TGLCamera>("GLCamera1");
  camera->Position = {0, 2, 4};
  camera->FocalLength = 150;
  camera->NearPlaneBias = 0.01f;
  auto* target = show.scene.AddNewObject<TGLDummyCube>("GLDummyCube1");
  target->Position = {0, 1, 0};
  camera->TargetObject = target;
  viewer.Camera = camera;
  try {
    // A failure to open the window or its graphics context is reported as a skipped benchmark
    // instead of ending the program.
    viewer.Activate();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  TGLTextureImage& picture = show.screen->Material.TextureEx[0].Texture.Image;
  std::vector<double> frameMs;
  // Reserved ahead, so that the list does not reallocate in the middle of a run unless it passes
  // 100000 frames.
  frameMs.reserve(100000);
  uint32_t tick = 0;
  // Started after Activate, so building the scene and opening the window do not count towards the
  // CPU time.
  const std::clock_t cpuStart = std::clock();
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    uint32_t* pixels = reinterpret_cast<uint32_t*>(picture.Bits());
    // Adding tick changes every pixel from one frame to the next, and the OR holds the top byte at
    // 255 whatever the sum is.
    for (int i = 0; i < 512 * 256; ++i) pixels[i] = 0xFF000000u | (tick + static_cast<uint32_t>(i));
    // The pixels were written through a bare pointer, which the image cannot notice by itself.
    picture.NotifyChange();
    camera->MoveInView(0.001f, 0, 0);
    viewer.ProcessEvents();
    viewer.Render();
    ++tick;
    // The time covers filling the texture and handling events as well as rendering.
    frameMs.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  const double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  // The percentile and the median below index into this list and need it in ascending order.
  std::sort(frameMs.begin(), frameMs.end());
  double total = 0;
  for (double ms : frameMs) total += ms;
  // Taken from the summed frame times: 300 frames in 5000 ms give 60. The test for an empty list,
  // here and below, avoids dividing by zero or reading a missing element.
  state.counters["fps"] = frameMs.empty() ? 0 : 1000.0 * frameMs.size() / total;
  // With 200 frames this is index 198, the second slowest.
  state.counters["p99_ms"] =
      frameMs.empty() ? 0 : frameMs[std::min(frameMs.size() - 1, frameMs.size() * 99 / 100)];
  // For an even number of frames this is the upper of the two middle values.
  state.counters["median_ms"] = frameMs.empty() ? 0 : frameMs[frameMs.size() / 2];
  state.counters["cpu_ms"] = frameMs.empty() ? 0 : cpuMs / static_cast<double>(frameMs.size());
}
// The values in Args follow the order of ArgNames, which is also the order of state.range. Every
// later row changes one setting of the first, so its difference from that row is the cost of that
// setting. Real time is used because the main thread's CPU time would miss work done on other
// threads.
BENCHMARK(BM_ShowLikeFrame)
    ->ArgNames({"mirror", "outlines", "triangles", "smoothing"})
    ->Args({1, 1, 15000, 1})  // the show's frame
    ->Args({0, 1, 15000, 1})
    ->Args({1, 0, 15000, 1})
    ->Args({1, 1, 1000, 1})
    ->Args({1, 1, 15000, 0})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(5.0)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
