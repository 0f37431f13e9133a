#pragma once
// A framebuffer with a colour (RGBA8) and a depth-stencil renderbuffer, made or resized on demand.
// Needs the current GL context for every call, its destructor included.
namespace tg {

class GlRenderTarget {
 public:
  GlRenderTarget() = default;
  ~GlRenderTarget();
  GlRenderTarget(const GlRenderTarget&) = delete;
  GlRenderTarget& operator=(const GlRenderTarget&) = delete;

  // Makes the buffers on first use and resizes them when the size changes; true if it did either.
  bool Ensure(int width, int height);
  // Frees the buffers now (before the context goes).
  void Release();
  unsigned framebuffer() const { return fbo_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  unsigned fbo_ = 0, color_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
};

}  // namespace tg
