// The game's entry point in a web browser. The same frames as the desktop window's, run from the
// browser's frame callback; the outside world is the browser's: fetch, a new tab for links,
// IndexedDB for progress, the Vibration API. The page (web/shell.html) has already mounted the
// progress folder and loaded the navigation module when main runs.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/ads_config.h"
#include "app/phrases.h"
#include "app/settings.h"
#include "desktop/desktop_window.h"
#include "desktop/sdl_audio_backend.h"
#include "menu/buttons_scripts.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/services/ads_client.h"
#include "platform/ui/describe.h"
#include "platform/ui/layout.h"
#include "platform/ui/ui.h"
#include "platform/web/fetch_http_client.h"
#include "platform/web/idbfs_prefs_storage.h"
#include "platform/web/web_browser.h"
#include "platform/web/web_haptics.h"
#include "scene/low_poly_city_demo.h"

extern "C" void tg_audio_helpers();

namespace {

// Mounted by the page (web/pre.js) and filled from IndexedDB before main.
constexpr const char* kDataDir = "/data";

EM_JS(char*, tg_page_origin, (), { return stringToNewUTF8(location.origin); });
// The browser's language ("en-US"); empty where it has none.
EM_JS(char*, tg_browser_language, (), { return stringToNewUTF8(navigator.language || ''); });
// JavaScript inside, which clang-format would break.
// clang-format off
EM_JS(void, tg_page_ready, (), {
  if (typeof Module.tagalongStarted === 'function') Module.tagalongStarted();
});
// clang-format on

struct WebServices {
  explicit WebServices(const tagalong::GameSettings& settings)
      : prefs(std::string(kDataDir) + "/progress.db"), ads(tagalong::AdsConfigFor(settings), &http, &browser) {}
  tg::IdbfsPrefsStorage prefs;
  tg::FetchHttpClient http;
  tg::WebBrowser browser;
  tg::AdsClient ads;
  tg::SilentAudioBackend silentAudio;
  tg::WebHaptics haptics;
};

struct Game {
  std::unique_ptr<tg::DesktopWindow> window;
  std::unique_ptr<tg::SdlAudioBackend> sound;
  std::unique_ptr<WebServices> services;
  std::unique_ptr<tg::Engine> engine;
  std::unique_ptr<tagalong::CityModules> modules;
  double last = 0.0;
  bool stats = false;
  int statsFrames = 0;
  double statsFrom = 0.0;
};

// One browser frame: input, a frame of real time (clamped so that a hidden tab is not a leap), drawing.
void FrameOrThrow(void* arg) {
  Game& g = *static_cast<Game*>(arg);
  const double now = emscripten_get_now();
  const float elapsed = static_cast<float>((now - g.last) / 1000.0);
  g.last = now;
  if (!g.window->PollEvents(*g.engine) || g.engine->hasShutDown()) {
    emscripten_cancel_main_loop();
    return;
  }
  g.engine->RunFrame(std::clamp(elapsed, 0.001f, 0.1f));
  g.window->Render(*g.engine);
  if (g.stats && ++g.statsFrames && now - g.statsFrom >= 1000.0) {
    const tg::FrameStats& f = g.window->lastFrame();
    std::printf("stats: %.1f fps, draw %.2f ms, %d draw calls, %d triangles\n",
                g.statsFrames * 1000.0 / (now - g.statsFrom), f.frameMilliseconds, f.drawCalls3d + f.drawCallsUi,
                f.triangles);
    g.statsFrom = now;
    g.statsFrames = 0;
  }
}

// An exception would otherwise reach the page as a bare number.
void Frame(void* arg) {
  try {
    FrameOrThrow(arg);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tagalong: stopped: %s\n", e.what());
    emscripten_cancel_main_loop();
  }
}

int Start(int argc, char** argv);

Game* gGame = nullptr;

// The shown object of that name, or at that path; null when none is shown.
tg::GameObject* Shown(tg::Scene& scene, const std::string& nameOrPath) {
  if (nameOrPath.find('/') != std::string::npos) {
    tg::GameObject* o = scene.Find(nameOrPath);
    return o && o->activeInHierarchy() ? o : nullptr;
  }
  for (const auto& o : scene.objects())
    if (o->name() == nameOrPath && o->activeInHierarchy()) return o.get();
  return nullptr;
}

}  // namespace

// For the browser test: where a shown UI object is drawn, as JSON in the canvas's pixels
// ({"x","y","w","h"} from the top left, and the canvas's own "width" and "height"), or null.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tagalong_ui_box(const char* nameOrPath) {
  static std::string json;
  json = "null";
  tg::Scene* scene = gGame && gGame->engine ? gGame->engine->scene() : nullptr;
  tg::GameObject* object = scene && nameOrPath ? Shown(*scene, nameOrPath) : nullptr;
  const tg::Vec2 size(static_cast<float>(gGame ? gGame->window->width() : 0),
                      static_cast<float>(gGame ? gGame->window->height() : 0));
  tg::UiRect box;
  if (object && tg::WindowBoxOf(*scene, *object, size, box)) {
    char text[200];
    std::snprintf(text, sizeof text, "{\"x\":%.1f,\"y\":%.1f,\"w\":%.1f,\"h\":%.1f,\"width\":%.0f,\"height\":%.0f}",
                  box.min.x, box.min.y, box.size().x, box.size().y, size.x, size.y);
    json = text;
  }
  return json.c_str();
}

// For the page: 1 when a tap at the centre of the shown button of that name would press it (it is
// interactable and nothing is drawn over it), else 0. The page offers installation only while the
// menu is usable, that is while its play button is.
extern "C" EMSCRIPTEN_KEEPALIVE int tagalong_ui_pressable(const char* nameOrPath) {
  tg::Scene* scene = gGame && gGame->engine ? gGame->engine->scene() : nullptr;
  tg::GameObject* object = scene && nameOrPath ? Shown(*scene, nameOrPath) : nullptr;
  tg::Button* button = object ? object->GetComponent<tg::Button>() : nullptr;
  if (!button) return 0;
  const tg::Vec2 size(static_cast<float>(gGame->window->width()), static_cast<float>(gGame->window->height()));
  tg::UiRect box;
  if (!tg::WindowBoxOf(*scene, *object, size, box)) return 0;
  const tg::UiHit hit = tg::HitTestWindow(tg::LayoutCanvases(*scene, size), box.min + box.size() * 0.5f);
  return hit.button == button && button->interactable ? 1 : 0;
}

// For the browser test: what the screen shows, as the script's `screen` prints it ("" before the scene).
extern "C" EMSCRIPTEN_KEEPALIVE const char* tagalong_screen_texts() {
  static std::string listing;
  tg::Scene* scene = gGame && gGame->engine ? gGame->engine->scene() : nullptr;
  listing = scene ? tg::DescribeVisibleUi(*scene) : "";
  return listing.c_str();
}

// For the page's own words (the offer to install): the language the game speaks, "ru" or "en".
extern "C" EMSCRIPTEN_KEEPALIVE const char* tagalong_language() {
  return tagalong::LanguageCode(tagalong::CurrentLanguage());
}

int main(int argc, char** argv) {
  try {
    return Start(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tagalong: could not start: %s\n", e.what());
    return 1;
  }
}

namespace {

int Start(int argc, char** argv) {
  // The connectivity check asks the page's own origin unless told otherwise.
  char* origin = tg_page_origin();
  std::vector<std::string> words{argc > 0 ? argv[0] : "tagalong", "--connectivity-url", std::string(origin) + "/"};
  std::free(origin);
  for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
  std::vector<const char*> args;
  for (const std::string& w : words) args.push_back(w.c_str());

  static Game g;
  gGame = &g;
  tagalong::CommandLine cl;
  try {
    cl = tagalong::ParseCommandLine(static_cast<int>(args.size()), args.data());
  } catch (const tagalong::SettingsError& e) {
    std::fprintf(stderr, "tagalong: %s\n", e.what());
    return 2;
  }
  g.stats = cl.stats;
  if (!cl.settings.language) {
    char* language = tg_browser_language();
    cl.settings.language = tagalong::LanguageOfLocale(language);
    std::free(language);
  }

  std::string error;
  g.window = tg::DesktopWindow::Open(
      {cl.windowWidth, cl.windowHeight, false, "Tagalong", "/assets/fonts/DejaVuSans.ttf"}, &error);
  if (!g.window) {
    std::fprintf(stderr, "tagalong: no window (%s)\n", error.c_str());
    return 1;
  }
  // The browser keeps the audio context suspended until the first touch; SDL resumes it then.
  tg_audio_helpers();
  g.sound = tg::SdlAudioBackend::Open(&error);
  if (!g.sound) std::fprintf(stderr, "tagalong: no sound (%s)\n", error.c_str());

  g.services = std::make_unique<WebServices>(cl.settings);
  WebServices& s = *g.services;
  tg::AudioBackend* audio = g.sound ? static_cast<tg::AudioBackend*>(g.sound.get()) : &s.silentAudio;
  g.engine = std::make_unique<tg::Engine>(tg::Services{&s.prefs, &s.http, &s.browser, &s.ads, audio, &s.haptics},
                                          cl.seed.value_or(std::random_device{}()));
  s.ads.Attach(*g.engine);
  g.modules = std::make_unique<tagalong::CityModules>(*g.engine);
  tagalong::RegisterLowPolyCityDemo(g.engine->scenes(), cl.settings);
  g.engine->scenes().Load(tagalong::kCityScene);
  g.last = g.statsFrom = emscripten_get_now();
  tg_page_ready();
  // The browser's frame callback; main returns and the page lives on.
  emscripten_set_main_loop_arg(&Frame, &g, 0, false);
  return 0;
}

}  // namespace
