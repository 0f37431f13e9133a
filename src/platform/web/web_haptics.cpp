#include "platform/web/web_haptics.h"

#include <emscripten.h>

namespace tg {

namespace {
// JavaScript inside, which clang-format would break.
// clang-format off
EM_JS(void, tg_vibrate, (int ms), {
  if (typeof navigator !== 'undefined' && navigator.vibrate) navigator.vibrate(ms);
});
// clang-format on
// The same short pulse as the desktop rumble.
constexpr int kSuccessMilliseconds = 40;
}  // namespace

void WebHaptics::PlaySuccess() { tg_vibrate(kSuccessMilliseconds); }

}  // namespace tg
