#pragma once
// The viewer: an SDL2 window with an OpenGL 3.3 core context. The scene is drawn into an
// offscreen picture of Width:Height's shape (1024 x 768 unless chosen otherwise), its edges
// smoothed, and scaled into the window with its shape kept (black bars). Full screen uses the desktop's
// own mode; mouse positions are given in Width x Height coordinates whatever the picture's or
// the window's size.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scene/SceneTypes.h"

class TGLCamera;
class TGLScene;
namespace scene {
class EdgeSmoothing;
class Renderer;
}  // namespace scene

enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TCursor { crDefault, crNone };

class TGLFullScreenViewer {
 public:
  using TNotifyEvent = std::function<void(TGLFullScreenViewer* sender)>;
  using TMouseEvent = std::function<void(TGLFullScreenViewer* sender, TMouseButton button, int x, int y)>;

  TGLScene* Scene = nullptr;
  TGLCamera* Camera = nullptr;
  int Width = 1024, Height = 768;  // the picture's coordinates (mouse, HUD) and shape
  // The picture's pixels. 0 x 0 chooses: Width x Height on a software renderer, which cannot
  // afford more, otherwise the largest Width:Height rectangle the drawable holds.
  int PictureWidth = 0, PictureHeight = 0;
  bool AntiAlias = true;   // a smoothing pass over the drawn picture
  bool FullScreen = true;  // false: a window of Width x Height
  bool VSync = true;
  TColor BackgroundColor{0, 0, 0, 1};
  TColor AmbientColor{0, 0, 0, 1};  // the scene's ambient light
  TCursor Cursor = crDefault;       // applied on activation and by every ProcessEvents
  std::string Caption = "c64show";

  TNotifyEvent OnClick;  // left button pressed and released
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TNotifyEvent OnClose;  // the window's close request; Deactivate follows it

  TGLFullScreenViewer();
  ~TGLFullScreenViewer();
  TGLFullScreenViewer(const TGLFullScreenViewer&) = delete;
  TGLFullScreenViewer& operator=(const TGLFullScreenViewer&) = delete;

  // Opens the window and the GL context; throws scene::Error when that fails.
  void Activate();
  // Closes the window (leaves full screen).
  void Deactivate();
  bool Active() const { return FActive; }

  // Handles pending window events (mouse, close); call once per pass of the main loop.
  // Events that are not the viewer's are passed to otherEvent when set (keys, for example).
  void ProcessEvents(const std::function<void(const void* sdlEvent)>& otherEvent = {});
  // Draws the scene and shows it (waits for vsync when on).
  void Render();
  // Draws the scene only, into the Width x Height picture (no swap).
  void RenderToBuffer();
  // Reads the picture last drawn: PictureWidth() * PictureHeight() RGBA bytes, row 0 at the top.
  void ReadPixels(std::vector<uint8_t>& rgba);
  // The picture's size in pixels while active.
  int DrawnWidth() const { return FDrawnWidth; }
  int DrawnHeight() const { return FDrawnHeight; }

  // Mouse pointer in Width x Height coordinates.
  void GetPointer(int& x, int& y) const;
  void WarpPointer(int x, int y);

 private:
  void ToPicture(int windowX, int windowY, int& x, int& y) const;
  void PresentRect(int& x, int& y, int& w, int& h) const;
  void ChoosePictureSize();
  void Finish();
  void Smooth(int x, int y);
  void MakePictureBuffers();

  void* FWindow = nullptr;   // SDL_Window*
  void* FContext = nullptr;  // SDL_GLContext
  std::unique_ptr<scene::Renderer> FRenderer;
  std::unique_ptr<scene::EdgeSmoothing> FSmoothing;
  // The offscreen picture: drawn into a texture, smoothed (or copied) into the finished one.
  struct PictureBuffers;
  std::unique_ptr<PictureBuffers> FPicture;
  int FDrawnWidth = 0, FDrawnHeight = 0;
  bool FFinished = false;  // the finished picture holds the last drawing
  bool FActive = false;
  bool FLeftDown = false;
  int FShownCursor = -1;  // the Cursor last applied to the window
};
