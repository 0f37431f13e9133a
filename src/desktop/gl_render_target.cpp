/*
 * Keeps one framebuffer and its two renderbuffers at the requested size, reusing the same GL names
 * across resizes. Zero names mean nothing is allocated, so Release can run twice and Ensure can
 * start afresh after it.
 */
#include "desktop/gl_render_target.h"

#include <epoxy/gl.h>

namespace tg {

GlRenderTarget::~GlRenderTarget() { Release(); }

void GlRenderTarget::Release() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (color_) glDeleteRenderbuffers(1, &color_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  fbo_ = color_ = depth_ = 0;
  width_ = height_ = 0;
}

bool GlRenderTarget::Ensure(int width, int height) {
  // On this path the framebuffer binding is left alone; after a rebuild fbo_ stays bound and its
  // old contents are gone.
  if (fbo_ && width == width_ && height == height_) return false;
  if (!fbo_) {
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &color_);
    glGenRenderbuffers(1, &depth_);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, color_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
  width_ = width;
  height_ = height;
  return true;
}

}  // namespace tg
