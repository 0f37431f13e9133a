#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context (GLES 3.0 where that is all there is),
// resizable, F11 for full screen. Each frame draws the 3D scene, then the canvases over it, into an
// offscreen framebuffer that is shown and that screenshots read back. Runs without any display server
// under SDL_VIDEODRIVER=offscreen.
#include <memory>
#include <string>
#include <string_view>

#include "platform/render/render.h"

namespace tg {

class Engine;

struct WindowOptions {
  int width = 540;
  int height = 960;
  bool fullscreen = false;
  std::string title = "Tagalong";
  std::string fontPath;  // empty: TAGALONG_ASSET_DIR "/fonts/DejaVuSans.ttf"
};

struct FrameStats {
  double frameMilliseconds = 0;  // time spent in Render, the swap included
  int drawCalls3d = 0;
  int drawCallsUi = 0;
  int triangles = 0;
};

class DesktopWindow {
 public:
  // Null with the reason when there is no video device or no usable GL context. A missing or broken
  // font is not fatal: the window opens and texts are not drawn (the reason goes to stderr).
  static std::unique_ptr<DesktopWindow> Open(const WindowOptions& options, std::string* error);
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  // Handles the pending window events: quit (false from then on), F11, resizes, and mouse, touch,
  // keyboard and gamepad input into engine.scene()'s canvases and joystick. Button operations run at
  // the start of the engine's next frame.
  bool PollEvents(Engine& engine);
  // Draws the scene, then its canvases, and shows the frame; fills lastFrame().
  void Render(Engine& engine);
  // The scene as the window's camera sees it, drawn in flat ids (see GlIdPass), at the window's size.
  IdPicture DrawIds(Engine& engine, const IdOf& idOf);
  // The last rendered frame as a PNG, top row first.
  bool SaveScreenshot(const std::string& path, std::string* error);
  const FrameStats& lastFrame() const;
  // The drawable size, in pixels.
  int width() const;
  int height() const;

 private:
  struct Impl;
  explicit DesktopWindow(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tg
