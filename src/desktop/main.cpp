// The game's entry point. Until the window lands the game runs headless: it goes through start-up,
// presses the buttons it was asked to press, and prints what the menu shows.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include "app/settings.h"
#include "app/startup_run.h"
#include "menu/buttons_scripts.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/services/curl_http_client.h"
#include "platform/services/data_dir.h"
#include "platform/services/recording_ads_sdk.h"
#include "platform/services/sqlite_prefs_storage.h"
#include "platform/services/system_browser.h"
#include "platform/ui/describe.h"
#include "scene/low_poly_city_demo.h"

namespace {

constexpr float kFrameTime = 1.0f / 60.0f;
constexpr auto kSettleLimit = std::chrono::seconds(40);

// Runs frames in real time until start-up comes to rest; false if it did not within the limit.
bool RunUntilSettled(tg::Engine& engine) {
  const auto deadline = std::chrono::steady_clock::now() + kSettleLimit;
  do {
    engine.RunFrame(kFrameTime);
    if (tagalong::StartupSettled(engine)) return true;
    std::this_thread::sleep_for(std::chrono::duration<float>(kFrameTime));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "tagalong: %s\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  tagalong::CommandLine cl;
  try {
    cl = tagalong::ParseCommandLine(argc, argv);
  } catch (const tagalong::SettingsError& e) {
    return Fail(e.what());
  }
  if (cl.help) {
    std::fputs(tagalong::UsageText().c_str(), stdout);
    return 0;
  }
  if (cl.version) {
    std::printf("tagalong %s\n", TAGALONG_VERSION);
    return 0;
  }

  const std::filesystem::path dataDir = cl.dataDir.value_or(tg::DefaultDataDirectory());
  if (!tg::EnsureDirectory(dataDir) && cl.dataDir) return Fail("cannot create the data directory \"" + dataDir.string() + "\"");

  tg::SqlitePrefsStorage prefs(dataDir / "progress.db");
  tg::CurlHttpClient http;
  tg::SystemBrowser browser;
  tg::RecordingAdsSdk ads;
  tg::RecordingAudioBackend audio;
  tg::Engine engine(tg::Services{&prefs, &http, &browser, &ads, &audio}, cl.seed.value_or(std::random_device{}()));
  tagalong::RegisterLowPolyCityDemo(engine.scenes(), cl.settings);
  engine.scenes().Load(tagalong::kCityScene);

  bool settled = RunUntilSettled(engine);
  for (const std::string& name : cl.presses) {
    if (!tagalong::PressButton(engine, name)) {
      std::printf("Could not press \"%s\": no shown, enabled button of that name.\n", name.c_str());
      continue;
    }
    std::printf("Pressed %s\n", name.c_str());
    settled = RunUntilSettled(engine);
  }

  std::printf("Tagalong %s, headless (the game window is not built yet).\n", TAGALONG_VERSION);
  if (!settled) std::printf("Start-up did not come to rest within %lld s.\n", static_cast<long long>(kSettleLimit.count()));
  std::printf("What the screen shows:\n%s", tg::DescribeVisibleUi(*engine.scene()).c_str());
  if (auto* c = tagalong::FindController(*engine.scene()); c && c->GDPRPanel && c->GDPRPanel->activeInHierarchy())
    std::printf("\nTo give consent: scripts/play --press AcceptButton\n");
  engine.Shutdown();
  return 0;
}
