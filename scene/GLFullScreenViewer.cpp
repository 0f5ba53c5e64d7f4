// The viewer window: SDL2 with an OpenGL 3.3 core context. The scene is drawn into an offscreen
// picture of Width:Height's shape, its edges smoothed, and scaled into the window with its
// shape kept.
#include "scene/GLFullScreenViewer.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <string>

#include "scene/EdgeSmoothing.h"
#include "scene/GLHandle.h"
#include "scene/GLScene.h"
#include "scene/Renderer.h"

namespace {

// Side buttons count as left here, but OnClick tests the SDL button itself, so they cause no
// click.
TMouseButton ButtonOf(uint8_t sdlButton) {
  return sdlButton == SDL_BUTTON_RIGHT ? mbRight : sdlButton == SDL_BUTTON_MIDDLE ? mbMiddle : mbLeft;
}

}  // namespace

// The GL objects of one picture, created with the struct, so a context must be current when it is
// made and when it goes. Color is a texture because the smoothing pass samples it; Resolve is only
// blitted and read, so a renderbuffer will do.
struct TGLFullScreenViewer::PictureBuffers {
  scene::GLFramebuffer Framebuffer = scene::NewFramebuffer();
  scene::GLTexture Color = scene::NewTexture();
  scene::GLRenderbuffer DepthStencil = scene::NewRenderbuffer();
  scene::GLFramebuffer ResolveFramebuffer = scene::NewFramebuffer();
  scene::GLRenderbuffer Resolve = scene::NewRenderbuffer();
};

// Defined here, where the types behind the unique_ptr members are complete.
TGLFullScreenViewer::TGLFullScreenViewer() = default;

// Deactivate frees the GL owners while their context still exists; the members' own destructors
// then find nothing left.
TGLFullScreenViewer::~TGLFullScreenViewer() {
  Deactivate();
}

// Builds up window, context, GL owners and picture in that order, and sets FActive only once all
// of them stand. A failure on the way undoes what was made and throws.
void TGLFullScreenViewer::Activate() {
  if (FActive) return;
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    throw scene::Error(std::string("no display: ") + SDL_GetError());
  // SDL reads these attributes when it creates the window and context, so they must come first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
  if (FullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;  // the desktop's own mode: no mode switch
  // Both sizes must be positive to count; otherwise the window takes Width x Height.
  const bool sized = PictureWidth > 0 && PictureHeight > 0;
  SDL_Window* window = SDL_CreateWindow(Caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        sized ? PictureWidth : Width, sized ? PictureHeight : Height, flags);
  if (!window) throw scene::Error(std::string("cannot open the window: ") + SDL_GetError());
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    // FWindow is not set yet, so Deactivate would not close this window.
    SDL_DestroyWindow(window);
    throw scene::Error(std::string("no OpenGL 3.3 context: ") + SDL_GetError());
  }
  // Stored before the steps that may throw, so that Deactivate can undo them, and before
  // ChoosePictureSize, which measures the drawable through FWindow.
  FWindow = window;
  FContext = context;
  SDL_GL_SetSwapInterval(VSync ? 1 : 0);
  SDL_ShowCursor(Cursor == crNone ? SDL_DISABLE : SDL_ENABLE);
  FShownCursor = Cursor;
  try {
    FRenderer = std::make_unique<scene::Renderer>();
    FSmoothing = std::make_unique<scene::EdgeSmoothing>();
  } catch (...) {
    Deactivate();
    throw;
  }
  try {
    // The order matters: the buffers are allocated at the size chosen here.
    ChoosePictureSize();
    MakePictureBuffers();
  } catch (...) {
    Deactivate();
    throw;
  }
  FActive = true;
}

// Tests FWindow and not FActive, so it also clears up a half-finished Activate, and a second call
// does nothing.
void TGLFullScreenViewer::Deactivate() {
  if (!FWindow) return;
  if (FContext) {
    // These delete GL objects in their destructors, so they must go before the context does.
    FRenderer.reset();
    FSmoothing.reset();
    FPicture.reset();
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(FContext));
  }
  SDL_DestroyWindow(static_cast<SDL_Window*>(FWindow));
  SDL_ShowCursor(SDL_ENABLE);
  FWindow = nullptr;
  FContext = nullptr;
  FActive = false;
}

// An explicit picture size wins; then a software renderer gets Width x Height; any other gets the
// rectangle PresentRect finds, such as 1440 x 1080 for a 1024 x 768 shape on a 1920 x 1080
// drawable.
void TGLFullScreenViewer::ChoosePictureSize() {
  FDrawnWidth = Width;
  FDrawnHeight = Height;
  if (PictureWidth > 0 && PictureHeight > 0) {
    FDrawnWidth = PictureWidth;
    FDrawnHeight = PictureHeight;
    return;
  }
  // Software rasterisers pay for every pixel on the CPU: they keep the picture's own size.
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // glGetString may return null, which a std::string must not be built from.
  const std::string name = renderer ? renderer : "";
  for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
    if (name.find(software) != std::string::npos) return;
  int x, y, w, h;
  PresentRect(x, y, w, h);
  // A drawable with no area leaves Width x Height in place.
  if (w > 0 && h > 0) {
    FDrawnWidth = w;
    FDrawnHeight = h;
  }
}

void TGLFullScreenViewer::MakePictureBuffers() {
  // What the device takes is asked, not found out by a failing draw.
  GLint texture = 0, renderbuffer = 0, viewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  // The picture is a texture, a renderbuffer and a viewport at once, so the smallest limit rules.
  const GLint largest = std::min({texture, renderbuffer, viewport[0], viewport[1]});
  if (largest > 0 && (FDrawnWidth > largest || FDrawnHeight > largest))
    throw scene::Error("a picture of " + std::to_string(FDrawnWidth) + " x " + std::to_string(FDrawnHeight) +
                       " is larger than this OpenGL device draws (at most " + std::to_string(largest) +
                       " on each side)");
  // Owned by the viewer before it is filled, so if a check below throws, Activate's Deactivate
  // frees it.
  FPicture = std::make_unique<PictureBuffers>();
  PictureBuffers& p = *FPicture;
  glBindFramebuffer(GL_FRAMEBUFFER, p.Framebuffer.Id());
  glBindTexture(GL_TEXTURE_2D, p.Color.Id());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, FDrawnWidth, FDrawnHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // The default minifying filter expects mipmaps; with level 0 alone the texture would be
  // incomplete and could not be sampled properly.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Samples beyond the border repeat the edge pixel instead of wrapping round to the opposite
  // side.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, p.Color.Id(), 0);
  glBindRenderbuffer(GL_RENDERBUFFER, p.DepthStencil.Id());
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, FDrawnWidth, FDrawnHeight);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                            p.DepthStencil.Id());
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    throw scene::Error("offscreen picture incomplete");
  glBindFramebuffer(GL_FRAMEBUFFER, p.ResolveFramebuffer.Id());
  glBindRenderbuffer(GL_RENDERBUFFER, p.Resolve.Id());
  // The same format and size as Color, so Finish can copy pixel for pixel.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, FDrawnWidth, FDrawnHeight);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, p.Resolve.Id());
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    throw scene::Error("offscreen picture incomplete");
}

// Gives the picture's place in drawable pixels. The shapes are compared by cross-multiplying: for
// 1024 x 768 in 1920 x 1080, 1920 * 768 exceeds 1080 * 1024, so the height fills and the result is
// 1440 x 1080 at (240, 0). In 1280 x 1024 the width fills instead: 1280 x 960 at (0, 32).
void TGLFullScreenViewer::PresentRect(int& x, int& y, int& w, int& h) const {
  int ww = Width, wh = Height;
  if (FWindow) SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(FWindow), &ww, &wh);
  // The largest Width:Height rectangle that fits, centred.
  if (static_cast<long>(ww) * Height > static_cast<long>(wh) * Width) {
    h = wh;
    w = static_cast<int>(static_cast<long>(wh) * Width / Height);
  } else {
    w = ww;
    h = static_cast<int>(static_cast<long>(ww) * Height / Width);
  }
  x = (ww - w) / 2;
  y = (wh - h) / 2;
}

// With a window of 960 x 540 points over 1920 x 1080 pixels, windowX 480 becomes pixel 960; less
// the bar of 240 that is 720, and 720 * 1024 / 1440 = 512. Positions over the bars are not
// clamped, so results may be negative or beyond Width and Height.
void TGLFullScreenViewer::ToPicture(int windowX, int windowY, int& x, int& y) const {
  int ww = Width, wh = Height, dw = Width, dh = Height;
  if (FWindow) {
    SDL_GetWindowSize(static_cast<SDL_Window*>(FWindow), &ww, &wh);
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(FWindow), &dw, &dh);
  }
  int rx, ry, rw, rh;
  PresentRect(rx, ry, rw, rh);
  // Window points to drawable pixels (they differ on high-density screens), then into the picture.
  double px = ww ? windowX * static_cast<double>(dw) / ww : windowX;
  double py = wh ? windowY * static_cast<double>(dh) / wh : windowY;
  x = rw ? static_cast<int>((px - rx) * Width / rw) : 0;
  y = rh ? static_cast<int>((py - ry) * Height / rh) : 0;
}

void TGLFullScreenViewer::ProcessEvents(const std::function<void(const void*)>& otherEvent) {
  if (FActive && FShownCursor != Cursor) {
    SDL_ShowCursor(Cursor == crNone ? SDL_DISABLE : SDL_ENABLE);
    FShownCursor = Cursor;
  }
  SDL_Event e;
  // FActive is tested on every turn because a handler may call Deactivate; events still waiting
  // then stay in SDL's queue.
  while (FActive && SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        // OnClose runs while the window still exists. Should it call Deactivate itself, the call
        // after it does nothing.
        if (OnClose) OnClose(this);
        Deactivate();
        break;
      // Window events end here, whatever their kind; otherEvent does not see them.
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          if (OnClose) OnClose(this);
          Deactivate();
        }
        break;
      case SDL_MOUSEBUTTONDOWN: {
        int x, y;
        ToPicture(e.button.x, e.button.y, x, y);
        if (e.button.button == SDL_BUTTON_LEFT) FLeftDown = true;
        if (OnMouseDown) OnMouseDown(this, ButtonOf(e.button.button), x, y);
        break;
      }
      case SDL_MOUSEBUTTONUP: {
        int x, y;
        ToPicture(e.button.x, e.button.y, x, y);
        if (OnMouseUp) OnMouseUp(this, ButtonOf(e.button.button), x, y);
        // A click needs a press seen here before the release, but not at the same spot. OnMouseUp
        // comes before OnClick.
        if (e.button.button == SDL_BUTTON_LEFT && FLeftDown) {
          FLeftDown = false;
          if (OnClick) OnClick(this);
        }
        break;
      }
      default:
        // The pointer is to the local SDL_Event, which the next poll overwrites, so a receiver
        // must copy what it wants to keep.
        if (otherEvent) otherEvent(&e);
        break;
    }
  }
}

// Without a Scene the finished picture stays as it was, and Render goes on to show that.
void TGLFullScreenViewer::RenderToBuffer() {
  if (!FActive || !Scene) return;
  glBindFramebuffer(GL_FRAMEBUFFER, FPicture->Framebuffer.Id());
  FRenderer->Render(*Scene, Camera, FDrawnWidth, FDrawnHeight, BackgroundColor, AmbientColor);
  Finish();
}

// The finished picture, which is read: smoothed, or copied as drawn.
void TGLFullScreenViewer::Finish() {
  // A separate target, because the smoothing pass cannot write to the texture it is sampling.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, FPicture->ResolveFramebuffer.Id());
  if (AntiAlias) {
    Smooth(0, 0);
  } else {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, FPicture->Framebuffer.Id());
    glBlitFramebuffer(0, 0, FDrawnWidth, FDrawnHeight, 0, 0, FDrawnWidth, FDrawnHeight, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
  }
  FFinished = true;
}

// The drawn picture smoothed into the bound draw framebuffer at (x, y). Where the frame drew
// nothing the picture holds only the background colour: when the picture starts at the target's
// corner (the software renderer's case), the target is cleared to it and only the rest is
// smoothed; a picture between bars is smoothed whole.
void TGLFullScreenViewer::Smooth(int x, int y) {
  // The marks belong to the renderer's last frame, so this must follow the Render call that drew
  // the picture.
  const scene::Coverage& covered = FRenderer->Covered();
  // glClear ignores the viewport and would fill the bars with the background colour as well, hence
  // the test for the corner.
  const bool onlyCovered = !covered.All() && x == 0 && y == 0;
  if (onlyCovered) {
    glClearColor(BackgroundColor.r, BackgroundColor.g, BackgroundColor.b, BackgroundColor.a);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  FSmoothing->Apply(FPicture->Color.Id(), x, y, FDrawnWidth, FDrawnHeight, onlyCovered ? &covered : nullptr);
}

void TGLFullScreenViewer::Render() {
  if (!FActive) return;
  int x, y, w, h;
  PresentRect(x, y, w, h);
  // A scissor left on would also cut the clears and blits below.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  if (AntiAlias && Scene && w == FDrawnWidth && h == FDrawnHeight) {
    // Shown pixel for pixel: the smoothing pass draws straight into the window, which saves a
    // full-picture copy per frame; the picture to read is finished only when asked for.
    glBindFramebuffer(GL_FRAMEBUFFER, FPicture->Framebuffer.Id());
    FRenderer->Render(*Scene, Camera, FDrawnWidth, FDrawnHeight, BackgroundColor, AmbientColor);
    // The finished picture is now out of date; ReadPixels sees this and runs Finish on the
    // texture, which still holds the frame.
    FFinished = false;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The smoothing pass draws only inside the picture's rectangle, so the area around it needs
    // its own clear.
    if (x != 0 || y != 0) glClear(GL_COLOR_BUFFER_BIT);
    Smooth(x, y);
  } else {
    // This binds framebuffers of its own, so the bindings for the blit have to come after it.
    RenderToBuffer();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, FPicture->ResolveFramebuffer.Id());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glBlitFramebuffer(0, 0, FDrawnWidth, FDrawnHeight, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT,
                      w == FDrawnWidth && h == FDrawnHeight ? GL_NEAREST : GL_LINEAR);
  }
  SDL_GL_SwapWindow(static_cast<SDL_Window*>(FWindow));
}

// Leaves rgba alone when inactive; otherwise resizes it to fit, 3,145,728 bytes for 1024 x 768.
void TGLFullScreenViewer::ReadPixels(std::vector<uint8_t>& rgba) {
  if (!FActive) return;
  if (!FFinished) Finish();
  rgba.resize(static_cast<size_t>(FDrawnWidth) * FDrawnHeight * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, FPicture->ResolveFramebuffer.Id());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, FDrawnWidth, FDrawnHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL gives the bottom row first; the picture's row 0 is its top.
  const size_t row = static_cast<size_t>(FDrawnWidth) * 4;
  for (int y = 0; y < FDrawnHeight / 2; ++y) {
    // Swaps from the outside in: with 768 rows, 0 goes with 767 and finally 383 with 384. With an
    // odd height the middle row stays where it is.
    uint8_t* a = rgba.data() + row * y;
    std::swap_ranges(a, a + row, rgba.data() + row * (FDrawnHeight - 1 - y));
  }
}

void TGLFullScreenViewer::GetPointer(int& x, int& y) const {
  // Asked of the display server directly: the cached state would lag behind a warp.
  int gx = 0, gy = 0, wx = 0, wy = 0;
  // The desktop position less the window's origin gives window points, which may lie outside the
  // window.
  SDL_GetGlobalMouseState(&gx, &gy);
  if (FWindow) SDL_GetWindowPosition(static_cast<SDL_Window*>(FWindow), &wx, &wy);
  ToPicture(gx - wx, gy - wy, x, y);
}

// The reverse of ToPicture: from the picture to drawable pixels, then to window points.
void TGLFullScreenViewer::WarpPointer(int x, int y) {
  if (!FWindow) return;
  int ww, wh, dw, dh, rx, ry, rw, rh;
  SDL_GetWindowSize(static_cast<SDL_Window*>(FWindow), &ww, &wh);
  SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(FWindow), &dw, &dh);
  PresentRect(rx, ry, rw, rh);
  // With the picture at 240, 1440 wide, x = 512 gives pixel 960. Both directions drop fractions,
  // so a position read back may be one less: x = 1 gives 241.4, warps to 241 and reads as 0.
  double px = rx + static_cast<double>(x) * rw / Width, py = ry + static_cast<double>(y) * rh / Height;
  SDL_WarpMouseInWindow(static_cast<SDL_Window*>(FWindow), static_cast<int>(px * ww / std::max(1, dw)),
                        static_cast<int>(py * wh / std::max(1, dh)));
}
