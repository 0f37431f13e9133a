/*
 * Builds a hidden window, a GL context and a framebuffer with colour and depth renderbuffers, then
 * copies the drawn image back to memory or into a PNG. Create fills the object step by step and
 * the destructor undoes only the steps that were reached, so a failure halfway needs no cleanup of
 * its own. ReadPixels relies on the context already being current, which Create and Bind see to;
 * WritePng builds on ReadPixels.
 */
#include "desktop/gl_offscreen_context.h"

#include <algorithm>
#include <cstddef>

#include <SDL.h>
#include <epoxy/gl.h>

// Private copy of the writer, so another part of the program may carry its own.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace tg {

std::unique_ptr<GlOffscreenContext> GlOffscreenContext::Create(int width, int height, std::string* why) {
  // Returning through this drops c, whose destructor then releases whatever exists so far. The
  // caller may pass a null why.
  auto fail = [why](std::string reason) {
    if (why) *why = std::move(reason);
    return nullptr;
  };
  if (width <= 0 || height <= 0) return fail("empty framebuffer size");
  std::unique_ptr<GlOffscreenContext> c(new GlOffscreenContext());
  c->width_ = width;
  c->height_ = height;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("no video device: ") + SDL_GetError());
  // Set only after SDL accepted the start, so that each quit in the destructor pairs with one
  // successful init.
  c->videoStarted_ = true;

  // SDL reads these attributes when it creates the window and context, so they must be set first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  c->window_ = SDL_CreateWindow("offscreen", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!c->window_) return fail(std::string("no GL window: ") + SDL_GetError());
  c->context_ = SDL_GL_CreateContext(static_cast<SDL_Window*>(c->window_));
  if (!c->context_) return fail(std::string("no GL 3.3 core context: ") + SDL_GetError());
  if (SDL_GL_MakeCurrent(static_cast<SDL_Window*>(c->window_), c->context_) != 0)
    return fail(std::string("GL context not current: ") + SDL_GetError());
  // Epoxy reports major * 10 + minor, so 3.3 is 33; it asks the current context, hence after
  // MakeCurrent.
  if (epoxy_gl_version() < 33) return fail("GL older than 3.3");

  glGenFramebuffers(1, &c->framebuffer_);
  glGenRenderbuffers(1, &c->color_);
  glGenRenderbuffers(1, &c->depth_);
  glBindFramebuffer(GL_FRAMEBUFFER, c->framebuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, c->color_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, c->color_);
  glBindRenderbuffer(GL_RENDERBUFFER, c->depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, c->depth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return fail("framebuffer incomplete");
  return c;
}

GlOffscreenContext::~GlOffscreenContext() {
  if (context_) {
    // Deletes act on the current context, and another may have become current since.
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), context_);
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (color_) glDeleteRenderbuffers(1, &color_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    SDL_GL_DeleteContext(context_);
  }
  if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GlOffscreenContext::Bind() {
  SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), context_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

std::vector<uint8_t> GlOffscreenContext::ReadPixels() {
  std::vector<uint8_t> pixels(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  // Rows must be packed without padding to fit the buffer: at width 3 a row is 12 bytes, which an
  // alignment of 8 would stretch to 16.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

bool GlOffscreenContext::WritePng(const std::string& path) {
  const std::vector<uint8_t> pixels = ReadPixels();
  const size_t stride = static_cast<size_t>(width_) * 4;
  std::vector<uint8_t> topFirst(pixels.size());
  // Flips the rows, as PNG starts at the top: with height 3, output rows 0, 1, 2 come from rows 2,
  // 1, 0.
  for (size_t y = 0; y < static_cast<size_t>(height_); ++y)
    std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>((height_ - 1 - y) * stride), stride,
                topFirst.begin() + static_cast<std::ptrdiff_t>(y * stride));
  return stbi_write_png(path.c_str(), width_, height_, 4, topFirst.data(), static_cast<int>(stride)) != 0;
}

}  // namespace tg
