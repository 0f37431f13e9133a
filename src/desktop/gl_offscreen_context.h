#pragma once
// A GL 3.3 core context on a hidden window, drawing into a framebuffer of its own: for tests,
// benchmarks and screenshots. With SDL_VIDEODRIVER=offscreen it needs no display.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tg {

class GlOffscreenContext {
 public:
  // Null, with the reason in *why, when there is no video device or no GL 3.3 core context.
  static std::unique_ptr<GlOffscreenContext> Create(int width, int height, std::string* why);
  ~GlOffscreenContext();
  GlOffscreenContext(const GlOffscreenContext&) = delete;
  GlOffscreenContext& operator=(const GlOffscreenContext&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  // Makes the context current with its framebuffer bound.
  void Bind();
  // RGBA8 rows bottom first, as GL stores them.
  std::vector<uint8_t> ReadPixels();
  // The framebuffer as a PNG, top row first; false when the file cannot be written.
  bool WritePng(const std::string& path);

 private:
  GlOffscreenContext() = default;

  void* window_ = nullptr;   // SDL_Window
  void* context_ = nullptr;  // SDL_GLContext
  unsigned framebuffer_ = 0, color_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
  bool videoStarted_ = false;
};

}  // namespace tg
