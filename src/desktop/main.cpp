// The game's entry point: the window by default, or headless (--headless) for tests and terminals.
// Both run the same frames; a script (--script) drives either.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <iostream>
#include <random>
#include <string>
#include <thread>

#include <SDL.h>

#include "app/ads_config.h"
#include "app/script.h"
#include "app/settings.h"
#include "app/simulate.h"
#include "app/startup_run.h"
#include "desktop/desktop_window.h"
#include "desktop/sdl_audio_backend.h"
#include "desktop/sdl_haptics.h"
#include "menu/buttons_scripts.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/quote.h"
#include "platform/nav/nav_mesh_cache.h"
#include "platform/services/ads_client.h"
#include "platform/services/curl_http_client.h"
#include "platform/services/data_dir.h"
#include "platform/services/haptics.h"
#include "platform/services/sqlite_prefs_storage.h"
#include "platform/services/system_browser.h"
#include "platform/ui/describe.h"
#include "scene/low_poly_city_demo.h"

namespace {

constexpr float kFrameTime = 1.0f / 60.0f;
constexpr auto kSettleLimit = std::chrono::seconds(40);

// The status of a copy that found another one running on its data directory.
constexpr int kAlreadyRunning = 3;

int Fail(const std::string& message) {
  std::fprintf(stderr, "tagalong: %s\n", message.c_str());
  return 2;
}

// The outside world of a desktop run.
struct DesktopServices {
  DesktopServices(const std::filesystem::path& dataDir, const tagalong::GameSettings& settings)
      : prefs(dataDir / "progress.db"), ads(tagalong::AdsConfigFor(settings), &http, &browser) {}
  tg::SqlitePrefsStorage prefs;
  tg::CurlHttpClient http;
  tg::SystemBrowser browser;
  tg::AdsClient ads;
  tg::SilentAudioBackend silentAudio;
  tg::CountingHaptics noHaptics;
};

// The one line a player needs when progress is not where it was, or will not be kept.
void ReportStore(const tg::SqlitePrefsStorage& prefs) {
  const std::string file = tg::Quoted(prefs.file().string());
  if (prefs.movedAsideTo())
    std::fprintf(stderr, "tagalong: %s was damaged; kept as %s, progress starts afresh\n", file.c_str(),
                 tg::Quoted(prefs.movedAsideTo()->string()).c_str());
  if (!prefs.persistent())
    std::fprintf(stderr, "tagalong: progress will not be saved to %s: %s%s\n", file.c_str(),
                 prefs.unsavedReason().c_str(), prefs.readOnly() ? " (its progress is shown for this session)" : "");
}

// A frame of headless time; while the connectivity check is on the wire the frames wait for it a
// little, so that a fast-running script does not outrun the network.
void HeadlessFrame(tg::Engine& engine, DesktopServices& s) {
  if (s.http.inFlight() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  engine.RunFrame(kFrameTime);
}

bool RunUntilSettled(tg::Engine& engine, DesktopServices& s) {
  const auto deadline = std::chrono::steady_clock::now() + kSettleLimit;
  do {
    HeadlessFrame(engine, s);
    if (tagalong::StartupSettled(engine)) return true;
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

// A script may end before the first frame, which is when the scene loads.
void PrintScreen(tg::Engine& engine) {
  tg::Scene* scene = engine.scene();
  if (!scene) {
    std::printf("What the screen shows:\nnothing: the run ended before the scene loaded\n");
    return;
  }
  std::printf("What the screen shows:\n%s", tg::DescribeVisibleUi(*scene).c_str());
  if (auto* c = tagalong::FindController(*scene); c && c->GDPRPanel && c->GDPRPanel->activeInHierarchy())
    std::printf(
        "\nTo give consent and check a connectivity address of your own (the default one is not for a "
        "local run):\n  scripts/play --headless --press AcceptButton --connectivity-url http://127.0.0.1:8000/\n");
}

// What a script prints to, and the screen and seed its player bot goes by.
tagalong::ScriptRunner::Host ScriptHost(const tagalong::CommandLine& cl) {
  tagalong::ScriptRunner::Host host{&std::cout, &std::cerr, nullptr};
  host.aspect = static_cast<float>(cl.windowWidth) / static_cast<float>(std::max(cl.windowHeight, 1));
  host.seed = static_cast<uint32_t>(cl.seed.value_or(1));
  return host;
}

// The window's loop: input, a frame, drawing, paced to about 60 frames a second. A scripted run steps
// exact 1/60 s frames; a played one steps real time, clamped so that a stall is not a leap.
int RunWindowed(const tagalong::CommandLine& cl, tg::Engine& engine, tg::DesktopWindow& window,
                std::vector<tagalong::ScriptCommand>* script) {
  using Clock = std::chrono::steady_clock;
  std::unique_ptr<tagalong::ScriptRunner> runner;
  if (script) {
    tagalong::ScriptRunner::Host host = ScriptHost(cl);
    host.screenshot = [&window](const std::string& file, std::string* error) {
      return window.SaveScreenshot(file, error);
    };
    host.paint = [&window, &engine](const tg::IdOf& idOf) { return window.DrawIds(engine, idOf); };
    runner = std::make_unique<tagalong::ScriptRunner>(std::move(*script), host);
  }
  const auto frameBudget = std::chrono::duration<double>(kFrameTime);
  auto last = Clock::now();
  auto statsFrom = last;
  int statsFrames = 0;
  double statsMs = 0.0;
  while (window.PollEvents(engine) && !engine.hasShutDown()) {
    if (runner && !runner->Advance(engine)) break;
    const auto now = Clock::now();
    const float elapsed = std::chrono::duration<float>(now - last).count();
    last = now;
    engine.RunFrame(runner ? kFrameTime : std::clamp(elapsed, 0.001f, 0.1f));
    window.Render(engine);
    if (cl.stats) {
      ++statsFrames;
      statsMs += window.lastFrame().frameMilliseconds;
      if (now - statsFrom >= std::chrono::seconds(1)) {
        const tg::FrameStats& f = window.lastFrame();
        std::printf("stats: %.1f fps, draw %.2f ms, %d draw calls (3D %d, UI %d), %d triangles\n",
                    statsFrames / std::chrono::duration<double>(now - statsFrom).count(), statsMs / statsFrames,
                    f.drawCalls3d + f.drawCallsUi, f.drawCalls3d, f.drawCallsUi, f.triangles);
        std::fflush(stdout);
        statsFrom = now;
        statsFrames = 0;
        statsMs = 0.0;
      }
    }
    std::this_thread::sleep_until(now + frameBudget);
  }
  return runner && runner->failed() ? 1 : 0;
}

int RunHeadless(const tagalong::CommandLine& cl, tg::Engine& engine, DesktopServices& s,
                std::vector<tagalong::ScriptCommand>* script) {
  if (script) {
    tagalong::ScriptRunner runner(std::move(*script), ScriptHost(cl));
    while (runner.Advance(engine)) HeadlessFrame(engine, s);
    std::cout.flush();
    PrintScreen(engine);
    return runner.failed() ? 1 : 0;
  }
  bool settled = RunUntilSettled(engine, s);
  bool failed = false;
  for (const std::string& name : cl.presses) {
    std::string why;
    if (!tagalong::PressButton(engine, name, &why)) {
      // Like a failed script command: the presses after it would act on the wrong screen.
      std::fprintf(stderr, "tagalong: cannot press: %s\n", why.c_str());
      failed = true;
      break;
    }
    std::printf("Pressed %s\n", tg::Escaped(name).c_str());
    settled = RunUntilSettled(engine, s);
  }
  std::printf("Tagalong %s, headless.\n", TAGALONG_VERSION);
  if (!settled)
    std::printf("Start-up did not come to rest within %lld s.\n", static_cast<long long>(kSettleLimit.count()));
  PrintScreen(engine);
  return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // Large buffers freed (music being made, meshes being built) go back to the system: by default
  // glibc raises this threshold after the first such free and keeps later ones in its heap for good.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
  if (argc > 1 && std::strcmp(argv[1], "simulate") == 0) return tagalong::SimulateMain({argv + 2, argv + argc});
  tagalong::CommandLine cl;
  std::vector<tagalong::ScriptCommand> script;
  try {
    cl = tagalong::ParseCommandLine(argc, argv);
    if (cl.script) script = tagalong::LoadScript(*cl.script);
  } catch (const tagalong::SettingsError& e) {
    return Fail(e.what());
  } catch (const tagalong::ScriptError& e) {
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
  if (!tg::EnsureDirectory(dataDir) && cl.dataDir)
    return Fail("cannot create the data directory " + tg::Quoted(dataDir.string()));
  const tg::DataDirLock lock(dataDir);
  if (lock.state() == tg::DataDirLock::State::HeldByOther) {
    const std::string who = lock.holder() > 0 ? " (process " + std::to_string(lock.holder()) + ")" : "";
    std::fprintf(stderr,
                 "tagalong: another copy of the game%s is running on %s; two would overwrite each other's "
                 "progress: close it, or give this one another --data-dir\n",
                 who.c_str(), tg::Quoted(dataDir.string()).c_str());
    return kAlreadyRunning;
  }
  if (lock.state() == tg::DataDirLock::State::Failed)
    std::fprintf(stderr, "tagalong: %s; a second copy of the game on this data directory would not be stopped\n",
                 lock.error().c_str());

  std::unique_ptr<tg::DesktopWindow> window;
  if (!cl.headless) {
    std::string error;
    window = tg::DesktopWindow::Open({cl.windowWidth, cl.windowHeight, cl.fullscreen, "Tagalong", {}}, &error);
    if (!window) {
      std::fprintf(stderr, "tagalong: cannot open a window (%s); try --headless\n", error.c_str());
      return 1;
    }
    if (const char* driver = SDL_GetCurrentVideoDriver();
        !std::getenv("SDL_VIDEODRIVER") && driver &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
      // SDL fell back to drawing into nothing: a window nobody can see would only burn the processor.
      // Set on purpose (SDL_VIDEODRIVER=offscreen, for screenshots), it runs.
      std::fprintf(stderr, "tagalong: no display, the window cannot be seen; try --headless\n");
      return 1;
    }
  }
  // Sound and haptics belong to the window; a missing audio device means silence.
  std::unique_ptr<tg::SdlAudioBackend> sound;
  std::unique_ptr<tg::SdlHaptics> rumble;
  if (window) {
    std::string error;
    sound = tg::SdlAudioBackend::Open(&error);
    if (!sound) std::fprintf(stderr, "tagalong: no sound (%s)\n", error.c_str());
    rumble = tg::SdlHaptics::Open();
  }

  if (!cl.settings.language) cl.settings.language = tagalong::SystemLanguage();
  // A file grown past `ulimit -f` is a failed write the store reports and retries, not the end.
  std::signal(SIGXFSZ, SIG_IGN);
  DesktopServices s(dataDir, cl.settings);
  // The city's navigation mesh is built once and then loaded from beside the progress.
  tg::NavMeshCache::Process().KeepFilesIn(dataDir);
  ReportStore(s.prefs);
  s.prefs.SetReporter([](const std::string& line) { std::fprintf(stderr, "tagalong: %s\n", line.c_str()); });
  tg::AudioBackend* audio = sound ? static_cast<tg::AudioBackend*>(sound.get()) : &s.silentAudio;
  tg::Haptics* haptics = rumble ? static_cast<tg::Haptics*>(rumble.get()) : &s.noHaptics;
  tg::Engine engine(tg::Services{&s.prefs, &s.http, &s.browser, &s.ads, audio, haptics},
                    cl.seed.value_or(std::random_device{}()));
  s.ads.Attach(engine);
  tagalong::CityModules modules(engine);
  tagalong::RegisterLowPolyCityDemo(engine.scenes(), cl.settings);
  engine.scenes().Load(tagalong::kCityScene);

  const int status = window ? RunWindowed(cl, engine, *window, cl.script ? &script : nullptr)
                            : RunHeadless(cl, engine, s, cl.script ? &script : nullptr);
  engine.Shutdown();
  return status;
}
