#pragma once
// The game's scene on a headless engine with test doubles for the outside world.
#include <memory>

#include <gtest/gtest.h>

#include "app/settings.h"
#include "app/startup_run.h"
#include "menu/buttons_scripts.h"
#include "persistence/progress_keys.h"
#include "persistence/safe_prefs.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/services/headless_services.h"
#include "scene/low_poly_city_demo.h"

namespace tagalong::testing {

inline constexpr float kDt = 1.0f / 60.0f;

class SceneFixture : public ::testing::Test, protected tg::HeadlessServices {
 protected:
  void SetUp() override {
    ButtonsScripts::ResetStatics();
    MakeEngine(&http);
  }
  void TearDown() override {
    DropEngine();
    ButtonsScripts::ResetStatics();
  }

  void MakeEngine(tg::HttpClient* client) {
    DropEngine();
    engine = std::make_unique<tg::Engine>(services(client), 1234);
    modules = std::make_unique<CityModules>(*engine);
    RegisterLowPolyCityDemo(engine->scenes(), settings);
  }
  void DropEngine() {
    if (engine) engine->Shutdown();
    modules.reset();
    engine.reset();
  }

  // Loads the scene and runs it until the controller has started.
  void Load() {
    engine->scenes().Load(kCityScene);
    engine->RunUntil([&] { return engine->scene() && !engine->scenes().loadPending() && controller().started(); }, kDt,
                     10);
  }
  void LoadWithConsent() {
    SafePrefs::SetInt(keys::GDPR, 1);
    Load();
  }
  // Answers the newest connectivity request and runs until start-up has settled.
  void Respond(long status = 200) {
    http.Respond(http.requests().size() - 1, status, "");
    Settle();
  }
  void FailNetwork() {
    http.Fail(http.requests().size() - 1);
    Settle();
  }
  void Settle() {
    ASSERT_GT(engine->RunUntil([&] { return StartupSettled(*engine); }, kDt, 600), 0);
  }
  // A successful menu load from scratch.
  void MenuLoad() {
    LoadWithConsent();
    Respond();
  }

  ButtonsScripts& controller() { return *FindController(*engine->scene()); }
  tg::GameObject& Obj(const char* path) {
    tg::GameObject* o = engine->scene()->Find(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  bool Shown(const tg::GameObject* o) const { return o && o->activeInHierarchy(); }
  // Followers the avatar has met so far in this scene: a met follower's collider is off.
  int FollowersMet() const {
    int met = 0;
    for (const auto& o : engine->scene()->objects())
      if (o->CompareTag("Follower")) {
        const auto* box = o->GetComponent<tg::BoxCollider>();
        met += box && !box->enabled ? 1 : 0;
      }
    return met;
  }

  GameSettings settings;
  std::unique_ptr<tg::Engine> engine;
  std::unique_ptr<CityModules> modules;
};

// A menu that passed its connectivity check, over first-run progress.
class MenuFixture : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    WriteFirstRunDefaults();
    MenuLoad();
  }
  ButtonsScripts& c() { return controller(); }
};

}  // namespace tagalong::testing
