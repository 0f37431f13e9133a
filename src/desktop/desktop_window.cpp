/*
 * Owns the SDL window, its GL context and the renderers, and runs the game's input and drawing
 * through them. Open must succeed before anything else exists; then each frame calls PollEvents to
 * pass input to the engine and Render to draw. Render draws the 3D scene and then the UI into an
 * off-screen frame, and copies that to the window. Screenshots read the same off-screen frame, so
 * they need a Render first. DrawIds draws a separate picture of ids and leaves that frame's state
 * flags alone.
 */
#include "desktop/desktop_window.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <vector>

#include "desktop/font_atlas.h"
#include "desktop/gl_id_pass.h"
#include "desktop/gl_render_target.h"
#include "desktop/gl_scene_renderer.h"
#include "desktop/picture_atlas.h"
#include "desktop/ui_input.h"
#include "desktop/ui_renderer.h"
#include "platform/core/engine.h"

namespace tg {
namespace {

// Both limits are allowed sizes. The refusal text in Open spells them out as numbers, so it has to
// change along with them.
constexpr int kMinWindowSide = 64;
constexpr int kMaxWindowSide = 8192;

struct ContextProfile {
  int profile, major, minor;
  const char* name;
};
// Desktop GL first; GLES 3.0 for drivers that offer nothing else. The shaders are written for both.
constexpr ContextProfile kProfiles[] = {
    {SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, "OpenGL 3.3 core"},
    {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, "OpenGL ES 3.0"},
};

// Reads SDL's last error at the moment of the call, so call it right after the failure, before
// another SDL call can replace the message.
std::string SdlError(const std::string& what) { return what + ": " + SDL_GetError(); }

}  // namespace

// Everything the window owns. The raw SDL handles are released by the destructor body, in an order
// that matters; a half-built Impl is fine too, since Open drops one whenever it fails.
struct DesktopWindow::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool controllers = false;  // the game controller subsystem is up
  bool closed = false;
  bool fullscreen = false;
  // True once the present off-screen frame holds a drawn picture; SaveScreenshot refuses while it
  // is false.
  bool rendered = false;
  std::unique_ptr<FontAtlas> font;
  std::unique_ptr<GlSceneRenderer> scene;
  std::unique_ptr<GlIdPass> ids;  // made on the first measure of the view
  std::unique_ptr<UiRenderer> ui;
  std::unique_ptr<PictureAtlas> pictures;
  UiInput input;
  FrameStats stats;
  // The frame is drawn here, then copied to the window: screenshots read it whenever asked.
  GlRenderTarget frame;

  ~Impl();
  void EnsureFramebuffer(int w, int h);
  void DrawableSize(int& w, int& h) const;
  Vec2 WindowSize() const;
};

DesktopWindow::Impl::~Impl() {
  if (context) {
    // GL objects can only be deleted with their context current, so they go before the context
    // does. The UI renderer goes first because it was given raw pointers to the picture atlas and
    // the font; the font is freed after this body, with the other members.
    SDL_GL_MakeCurrent(window, context);
    ui.reset();
    pictures.reset();
    ids.reset();
    scene.reset();
    frame.Release();
    SDL_GL_DeleteContext(context);
  }
  if (window) SDL_DestroyWindow(window);
  input.CloseControllers();  // while their subsystem is still up
  if (controllers) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  // The video subsystem stays up, and with it the GL driver (see Open).
}

// The size in pixels, which on a high-DPI screen is larger than the window size: a 800x600 window
// at scale 2 gives 1600x1200. Falls back to the window size when SDL reports nothing usable.
void DesktopWindow::Impl::DrawableSize(int& w, int& h) const {
  SDL_GL_GetDrawableSize(window, &w, &h);
  if (w <= 0 || h <= 0) SDL_GetWindowSize(window, &w, &h);
}

Vec2 DesktopWindow::Impl::WindowSize() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

void DesktopWindow::Impl::EnsureFramebuffer(int w, int h) {
  // A remade frame has no picture yet, so a screenshot has to wait for the next Render.
  if (frame.Ensure(w, h)) rendered = false;
}

DesktopWindow::DesktopWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DesktopWindow::~DesktopWindow() = default;

// Returns null with the reason in error, when one was passed. On every failure after impl is made,
// its destructor releases whatever had been opened by then.
std::unique_ptr<DesktopWindow> DesktopWindow::Open(const WindowOptions& options, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return std::unique_ptr<DesktopWindow>();
  };
  if (options.width < kMinWindowSide || options.height < kMinWindowSide || options.width > kMaxWindowSide ||
      options.height > kMaxWindowSide)
    return fail("window size " + std::to_string(options.width) + "x" + std::to_string(options.height) +
                " is outside 64..8192");
  // A full-screen game that loses focus stays where it is.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(SdlError("no video device"));
  // The GL driver stays loaded for the rest of the process (SDL would unload it with the last
  // window): reopening a window is then cheap, and the driver's once-made tables are not lost.
  static const bool driverLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
  (void)driverLoaded;
  auto impl = std::make_unique<Impl>();
  // Without game controller support the game still runs on keyboard, mouse and touch.
  impl->controllers = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // Collects one line per profile tried, shown only if none of them works.
  std::string reasons;
  for (const ContextProfile& p : kProfiles) {
    // Attributes persist between attempts, so each one starts again from SDL's defaults. They must
    // be set before the window is created, as SDL picks the pixel format then.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, p.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, p.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, p.minor);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    options.width, options.height, flags);
    if (!impl->window) {
      reasons += SdlError(std::string("\n  ") + p.name + ": no window");
      continue;
    }
    impl->context = SDL_GL_CreateContext(impl->window);
    if (impl->context) break;
    reasons += SdlError(std::string("\n  ") + p.name + ": no context");
    // The attributes of the next profile need a new window. Clearing the pointer keeps the
    // destructor from destroying this one again if that window cannot be made.
    SDL_DestroyWindow(impl->window);
    impl->window = nullptr;
  }
  if (!impl->context) return fail("cannot open an OpenGL window:" + reasons);
  SDL_GL_MakeCurrent(impl->window, impl->context);
  const int version = epoxy_gl_version();
  // epoxy gives the version as ten times the major plus the minor: 3.3 is 33, and a 3.2 desktop
  // context gives 32 and is refused as "3.2". The driver may hand out another kind of context than
  // was asked for, so the limit follows what was received.
  if (epoxy_is_desktop_gl() ? version < 33 : version < 30)
    return fail("the GL context is version " + std::to_string(version / 10) + "." + std::to_string(version % 10) +
                ", older than needed");
  SDL_GL_SetSwapInterval(1);  // vsync where the driver has it; ignored where it has not
  impl->fullscreen = options.fullscreen;

  std::string fontError;
  const std::string fontPath = options.fontPath.empty() ? TAGALONG_ASSET_DIR "/fonts/DejaVuSans.ttf" : options.fontPath;
  // A missing font is not fatal: the UI renderer below is then given a null font and the window
  // opens without texts.
  impl->font = FontAtlas::Load(fontPath, &fontError);
  if (!impl->font) std::fprintf(stderr, "tagalong: %s; texts will not be drawn\n", fontError.c_str());
  impl->scene = std::make_unique<GlSceneRenderer>();
  impl->ui = std::make_unique<UiRenderer>(impl->font.get());
  impl->pictures = std::make_unique<PictureAtlas>();
  impl->ui->SetPictures(impl->pictures.get());
  if (!impl->ui->ready()) std::fprintf(stderr, "tagalong: %s\n", impl->ui->error().c_str());
  impl->input.OpenControllers();
  return std::unique_ptr<DesktopWindow>(new DesktopWindow(std::move(impl)));
}

// Empties SDL's queue, then updates the input once for the frame. A close request does not cut the
// loop short: the remaining events are still handled, and false is returned at the end and on
// every later call.
bool DesktopWindow::PollEvents(Engine& engine) {
  Impl& d = *impl_;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) d.closed = true;
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE &&
        e.window.windowID == SDL_GetWindowID(d.window))
      d.closed = true;
    // Key repeats are left out, or holding F11 would flip the mode over and over. The flag changes
    // only when SDL made the switch, so it keeps matching the window.
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
      // Desktop full screen: the canvas scales to the monitor, no video mode change.
      if (SDL_SetWindowFullscreen(d.window, d.fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) == 0)
        d.fullscreen = !d.fullscreen;
      continue;
    }
    // Measured again for each event, since a resize or the F11 switch can change the size partway
    // through the queue.
    int w = 0, h = 0;
    d.DrawableSize(w, h);
    d.input.HandleEvent(engine, e, d.WindowSize(), {static_cast<float>(w), static_cast<float>(h)});
  }
  int w = 0, h = 0;
  d.DrawableSize(w, h);
  d.input.Update(engine, {static_cast<float>(w), static_cast<float>(h)});
  return !d.closed;
}

// Draws and shows one frame. The time measured includes the swap, so with vsync on it also holds
// the wait for the screen.
void DesktopWindow::Render(Engine& engine) {
  Impl& d = *impl_;
  const auto start = std::chrono::steady_clock::now();
  SDL_GL_MakeCurrent(d.window, d.context);
  int w = 0, h = 0;
  d.DrawableSize(w, h);
  // Returns before touching the statistics, so lastFrame still gives the previous frame's.
  if (w <= 0 || h <= 0) return;  // minimised
  d.EnsureFramebuffer(w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, d.frame.framebuffer());
  glViewport(0, 0, w, h);

  FrameStats stats;
  Scene* scene = engine.scene();
  if (scene) {
    d.pictures->TakeNew(*scene, *d.scene);
    // Bound again in case taking in new pictures, which is handed the scene renderer, left another
    // framebuffer bound.
    glBindFramebuffer(GL_FRAMEBUFFER, d.frame.framebuffer());
    const RenderStats r = d.scene->Draw(*scene, w, h);
    stats.drawCalls3d = r.drawCalls;
    stats.triangles = r.triangles;
    glBindFramebuffer(GL_FRAMEBUFFER, d.frame.framebuffer());  // the 3D pass may have drawn into passes of its own
    UiPointerState pointer;
    pointer.heldButton = d.input.heldButton();
    stats.drawCallsUi = d.ui->Draw(*scene, w, h, pointer);
  } else {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  // Source and target have the same size, so the copy is pixel for pixel. It must come before the
  // swap, which shows the window's own buffer.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, d.frame.framebuffer());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  SDL_GL_SwapWindow(d.window);
  d.rendered = true;
  stats.frameMilliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  d.stats = stats;
}

// Gives an empty picture when no scene is loaded. The size is the window's present one in pixels,
// so it can differ from the last rendered frame after a resize.
IdPicture DesktopWindow::DrawIds(Engine& engine, const IdOf& idOf) {
  Impl& d = *impl_;
  if (!engine.scene()) return {};
  SDL_GL_MakeCurrent(d.window, d.context);
  if (!d.ids) d.ids = std::make_unique<GlIdPass>();
  int w = 0, h = 0;
  d.DrawableSize(w, h);
  return d.ids->Draw(*engine.scene(), w, h, idOf);
}

bool DesktopWindow::SaveScreenshot(const std::string& path, std::string* error) {
  Impl& d = *impl_;
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (!d.rendered) return fail("no frame has been rendered yet");
  SDL_GL_MakeCurrent(d.window, d.context);
  // The frame's own size, not the window's: the window may have been resized since the last
  // Render.
  const int w = d.frame.width(), h = d.frame.height();
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, d.frame.framebuffer());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  if (glGetError() != GL_NO_ERROR) return fail("cannot read the frame back");
  // GL's rows start at the bottom; the picture's at the top. The frame is opaque: alpha is dropped.
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    // With a height of 480, picture row 0 is read from GL row 479 and row 479 from GL row 0.
    const uint8_t* src = rgba.data() + static_cast<size_t>(h - 1 - y) * w * 4;
    uint8_t* dst = rgb.data() + static_cast<size_t>(y) * w * 3;
    for (int x = 0; x < w; ++x)
      dst[x * 3] = src[x * 4], dst[x * 3 + 1] = src[x * 4 + 1], dst[x * 3 + 2] = src[x * 4 + 2];
  }
  if (!stbi_write_png(path.c_str(), w, h, 3, rgb.data(), w * 3)) return fail("cannot write \"" + path + "\"");
  return true;
}

const FrameStats& DesktopWindow::lastFrame() const { return impl_->stats; }

int DesktopWindow::width() const {
  int w = 0, h = 0;
  impl_->DrawableSize(w, h);
  return w;
}

int DesktopWindow::height() const {
  int w = 0, h = 0;
  impl_->DrawableSize(w, h);
  return h;
}

}  // namespace tg
