// An ad server's answer over arbitrary bytes: refused with a short reason, or a creative whose texts
// are within their limits, free of control characters, and whose addresses are web addresses.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "platform/core/utf8.h"
#include "platform/services/ads_client.h"
#include "platform/services/browser.h"

namespace {

void CheckText(const std::string& text, size_t maxChars) {
  const std::u32string cps = tg::DecodeUtf8(text);
  if (cps.size() > maxChars) std::abort();
  for (char32_t c : cps)
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  tg::AdCreative creative;
  std::string imageUrl, why;
  if (!tg::ParseCreative(body, creative, imageUrl, why)) {
    tagalong::fuzz::CheckMessage(why);
    return 0;
  }
  CheckText(creative.title, tg::kMaxAdTitleChars);
  CheckText(creative.body, tg::kMaxAdBodyChars);
  if (!tg::IsWebAddress(creative.clickUrl) || (!imageUrl.empty() && !tg::IsWebAddress(imageUrl))) std::abort();
  if (creative.seconds < tg::kMinAdSeconds || creative.seconds > tg::kMaxAdSeconds) std::abort();
  return 0;
}
