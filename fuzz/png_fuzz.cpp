// The ad picture decoder over arbitrary bytes: refused with a short reason, or a picture within the
// side limit whose pixels are all there.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/ui/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  auto picture = tg::DecodePng(std::string_view(reinterpret_cast<const char*>(data), size), &why);
  if (!picture) {
    tagalong::fuzz::CheckMessage(why);
    return 0;
  }
  if (picture->width <= 0 || picture->height <= 0 || picture->width > tg::kMaxPictureSide ||
      picture->height > tg::kMaxPictureSide ||
      picture->rgba.size() != static_cast<size_t>(picture->width) * static_cast<size_t>(picture->height) * 4)
    std::abort();
  return 0;
}
