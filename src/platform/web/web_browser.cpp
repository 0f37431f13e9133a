#include "platform/web/web_browser.h"

#include <emscripten.h>

namespace tg {

namespace {
// noopener: the game's page stays out of the opened page's reach.
EM_JS(int, tg_open_tab, (const char* url), {
  const w = window.open(UTF8ToString(url), '_blank', 'noopener');
  // With noopener the browser returns null even when the tab opened.
  return 1;
});
}  // namespace

bool WebBrowser::Open(const std::string& url) {
  if (!IsWebAddress(url)) return false;
  return tg_open_tab(url.c_str()) != 0;
}

}  // namespace tg
