#include "platform/ui/picture.h"

#include <cstring>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace tg {
namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::shared_ptr<const Picture> Refuse(std::string* error, const std::string& why) {
  if (error) *error = why;
  return nullptr;
}

}  // namespace

std::shared_ptr<const Picture> DecodePng(std::string_view bytes, std::string* error) {
  if (bytes.size() < sizeof kPngSignature || std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) != 0)
    return Refuse(error, "not a PNG file");
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) return Refuse(error, "PNG file too large");
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  int w = 0, h = 0, channels = 0;
  // The header first, so that an oversized picture is refused before its pixels are allocated.
  if (!stbi_info_from_memory(data, length, &w, &h, &channels)) return Refuse(error, "damaged PNG file");
  if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide)
    return Refuse(error, "PNG picture larger than " + std::to_string(kMaxPictureSide) + " pixels a side");
  stbi_uc* pixels = stbi_load_from_memory(data, length, &w, &h, &channels, 4);
  if (!pixels) return Refuse(error, std::string("damaged PNG file: ") + stbi_failure_reason());
  auto picture = std::make_shared<Picture>();
  picture->width = w;
  picture->height = h;
  picture->rgba.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(pixels);
  return picture;
}

}  // namespace tg
