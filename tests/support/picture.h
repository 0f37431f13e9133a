#pragma once
// A PNG read back for pixel checks, and keeping screenshots for a person to look at.
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/math.h"

namespace tg::testing {

struct Picture {
  int w = 0, h = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> data{nullptr, stbi_image_free};
  // RGB in 0..1, top row first.
  Vec3 At(int x, int y) const {
    const unsigned char* p = data.get() + (static_cast<size_t>(y) * w + x) * 3;
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
  }
};

inline Picture LoadPicture(const std::string& path) {
  Picture p;
  int channels = 0;
  p.data.reset(stbi_load(path.c_str(), &p.w, &p.h, &channels, 3));
  return p;
}

// With TAGALONG_SCREENSHOT_DIR set, screenshots are kept there for a person (or CI) to look at.
inline void KeepForInspection(const std::string& path, const std::string& name) {
  if (const char* dir = std::getenv("TAGALONG_SCREENSHOT_DIR"))
    std::filesystem::copy_file(path, std::filesystem::path(dir) / name,
                               std::filesystem::copy_options::overwrite_existing);
}

}  // namespace tg::testing
