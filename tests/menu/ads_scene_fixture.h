#pragma once
// The game's scene with our own ads client and its house ads, for flows that watch videos.
#include <memory>

#include <gtest/gtest.h>

#include "app/ads_config.h"
#include "menu/startup_fixture.h"
#include "platform/services/ads_client.h"
#include "world/avatar/player_joystick.h"

namespace tagalong::testing {

class AdsSceneFixture : public SceneFixture {
 public:
  using SceneFixture::controller;
  using SceneFixture::engine;
  using SceneFixture::MenuLoad;
  using SceneFixture::Shown;

  void SetUp() override { Start(false); }
  // A menu that passed its check over first-run progress, ads on or off.
  void Start(bool adsOff) {
    ButtonsScripts::ResetStatics();
    PlayerJoystick::ResetStatics();
    settings.adsOff = adsOff;
    client = std::make_unique<tg::AdsClient>(AdsConfigFor(settings), &http, &browser);
    DropEngine();
    tg::Services s = services(&http);
    s.ads = client.get();
    engine = std::make_unique<tg::Engine>(s, 1234);
    client->Attach(*engine);
    modules = std::make_unique<CityModules>(*engine);
    RegisterLowPolyCityDemo(engine->scenes(), settings);
    WriteFirstRunDefaults();
    MenuLoad();
  }
  void TearDown() override {
    DropEngine();
    client.reset();
    SceneFixture::TearDown();
  }

  void Press(const char* button) { ASSERT_TRUE(PressButton(*engine, button)) << button; }
  void RunSeconds(double s) { engine->RunFrames(static_cast<int>(s / kDt + 0.5), kDt); }
  bool AdOnScreen() {
    tg::AdOnScreen on;
    return client->onScreen(on);
  }
  void RewardedAdReady() {
    ASSERT_GT(
        engine->RunUntil([&] { return controller().rewardedAd && controller().rewardedAd->IsLoaded(); }, kDt, 60 * 5),
        0);
  }
  // A one-second game to its result panel, with 7 coins earned.
  void ToTheResultPanel() {
    SafePrefs::SetInt(keys::Time, 1);
    Press("PlayButton");
    engine->RunFrames(2, kDt);
    Press("FirstModeButton");
    ASSERT_GT(engine->RunUntil([&] { return Shown(controller().LosePanel); }, kDt, 60 * 10), 0);
    SafePrefs::SetFloat(keys::EarningsPerGame, 7.0f);
  }
  // The money bonus of two games of 10 and 20 coins (45) on its page, its video loaded.
  void ToTheMoneyBonusPage() {
    ButtonsScripts::GameNumberForMenuMoneyBonus = 2;
    SafePrefs::SetInt(keys::MoneyBonusFirst, 10);
    SafePrefs::SetInt(keys::MoneyBonusSecond, 20);
    MenuLoad();
    RunSeconds(5.1);  // the offer's re-check
    Press("BonusMoneyButton1");
    engine->RunFrames(30, kDt);
  }
  void RunUntilReloaded() {
    const int loads = engine->scenes().loadsDone();
    ASSERT_GT(engine->RunUntil([&] { return engine->scenes().loadsDone() > loads; }, kDt, 60 * 30), 0);
  }
  // Watches the video on screen to its end and closes it.
  void Watch() {
    engine->RunFrame(kDt);
    ASSERT_GT(engine->RunUntil(
                  [&] {
                    tg::AdOnScreen on;
                    return client->onScreen(on) && on.countdownOver;
                  },
                  kDt, 60 * 30),
              0);
    Press("AdClose");
    engine->RunFrame(kDt);
  }

  std::unique_ptr<tg::AdsClient> client;
};

}  // namespace tagalong::testing
