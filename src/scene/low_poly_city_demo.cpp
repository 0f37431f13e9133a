#include "scene/low_poly_city_demo.h"

#include <cmath>

#include "menu/buttons_scripts.h"
#include "scene/bindings.h"
#include "scene/sounds.h"
#include "scene/ui_builder.h"

namespace tagalong {
namespace {

constexpr tg::Vec4 kDim{0.05f, 0.07f, 0.12f, 0.92f};
constexpr tg::Vec4 kCard{0.16f, 0.2f, 0.32f, 1.0f};
constexpr tg::Vec4 kAccent{0.98f, 0.72f, 0.15f, 1.0f};
constexpr tg::Vec4 kGreen{0.25f, 0.75f, 0.35f, 1.0f};
constexpr tg::Vec4 kBlue{0.2f, 0.5f, 0.95f, 1.0f};
constexpr tg::Vec4 kGrey{0.45f, 0.48f, 0.55f, 1.0f};

const tg::Vec2 kTop{0.5f, 1.0f};
const tg::Vec2 kCentre{0.5f, 0.5f};
const tg::Vec2 kBottom{0.5f, 0.0f};

tg::GameObject& BuildCamera(tg::Scene& scene) {
  tg::GameObject& cam = scene.CreateObject("Main Camera");
  cam.tag = "MainCamera";
  cam.transform().localPosition = {3.3f, 15.0f, -19.0f};
  cam.transform().localRotation = tg::LookRotation({0.0f, -0.62f, 0.78f});
  auto& music = cam.AddComponent<tg::AudioSource>();
  music.clip = MenuMusic();
  music.loop = true;
  cam.AddComponent<tg::AudioListener>();
  return cam;
}

void BuildMenu(UiBuilder& ui, tg::GameObject* canvas, ButtonsScripts& c) {
  tg::GameObject* menu = &ui.Node("MenuPanel", canvas, Rect::Fill());
  ui.ButtonWithLabel("PlayButton", menu, Rect::At(kBottom, {0, 420}, {620, 200}), "ИГРАТЬ", kGreen);
  for (int i = 0; i < 2; ++i) {
    auto& b = ui.ButtonWithLabel("OurGamesButton" + std::to_string(i), menu,
                                 Rect::At({0.0f, 0.5f}, {130, 200}, {200, 200}), i == 0 ? "Игра 1" : "Игра 2",
                                 kBlue, /*active=*/false);
    c.OurGamesButtons.push_back(&b.gameObject());
  }
  const char* bonusLabels[] = {"Бонус", "Забрать бонус", "Бонус: нет видео"};
  for (int i = 0; i < 3; ++i) {
    auto& b = ui.ButtonWithLabel("BonusMoneyButton" + std::to_string(i), menu,
                                 Rect::At({1.0f, 0.5f}, {-150, 200}, {240, 200}), bonusLabels[i],
                                 i == 1 ? kAccent : kGrey, /*active=*/false);
    c.BonusMoneyButtons.push_back(&b.gameObject());
  }
  c.AmountOfMoneyBonusInfoText =
      &ui.Label("AmountOfMoneyBonusInfoText", &c.BonusMoneyButtons[1]->transform().gameObject(),
                Rect::At(kBottom, {0, -40}, {240, 60}), "0", 40.0f, kAccent);
}

// Badges of the lucky-wheel prizes, beside the in-game counters; also shown in the menu.
void BuildPrizeBadges(UiBuilder& ui, tg::GameObject* canvas, ButtonsScripts& c) {
  tg::GameObject* hud = &ui.Node("Hud", canvas, Rect::Fill());
  c.MoneyBonusPanel = &ui.Panel("MoneyBonusPanel", hud, Rect::At(kTop, {-391.3f, -231.998f}, {150, 110}), kAccent, false);
  c.AmountOfAdditionalMultiplyBonus =
      &ui.Label("AmountOfAdditionalMultiplyBonus", &c.MoneyBonusPanel->gameObject(), Rect::Fill(), "X1", 60.0f);
  c.TimerBonusPanel = &ui.Panel("TimerBonusPanel", hud, Rect::At(kTop, {468.9f, -232.0f}, {150, 110}), kAccent, false);
  c.AmountOfAdditionalTimeBonus =
      &ui.Label("AmountOfAdditionalTimeBonus", &c.TimerBonusPanel->gameObject(), Rect::Fill(), "+0", 60.0f);
}

void BuildResultPanel(UiBuilder& ui, tg::GameObject* canvas, ButtonsScripts& c) {
  tg::GameObject* lose = &ui.Panel("LosePanel", canvas, Rect::Fill(), kDim, false).gameObject();
  c.WheelBlockPanel = &ui.Panel("WheelBlockPanel", lose, Rect::At(kCentre, {0, -300}, {600, 600}), kGrey);
}

void BuildLoadingPanel(UiBuilder& ui, tg::GameObject* canvas, ButtonsScripts& c, tg::ClipPlayer& clips) {
  c.LoadingPanel = &ui.Panel("LoadingPanel", canvas, Rect::Fill(), {0.08f, 0.1f, 0.16f, 1.0f}, false).gameObject();
  ui.Label("LoadingText", c.LoadingPanel, Rect::At(kCentre, {0, -180}, {900, 120}), "Загрузка...", 64.0f);
  tg::Image& spinner = ui.Panel("Spinner", c.LoadingPanel, Rect::At(kCentre, {0, 60}, {160, 160}), kAccent);
  tg::Clip spin{"LoadingPanelAnimation", 1.2f, /*loop=*/true, {}, {}};
  tg::Transform* t = &spinner.transform();
  spin.tracks.push_back([t](float time) {
    t->localRotation = glm::angleAxis(-time / 1.2f * 2.0f * 3.14159265f, tg::Vec3(0, 0, 1));
  });
  clips.AddClip(std::move(spin));
}

void BuildNoInternetPanel(UiBuilder& ui, tg::GameObject* canvas, ButtonsScripts& c) {
  c.NoInternetConnectionPanel = &ui.Panel("NoInternetConnectionPanel", canvas, Rect::Fill(), kDim, false).gameObject();
  ui.Label("Title", c.NoInternetConnectionPanel, Rect::At(kCentre, {0, 200}, {960, 140}), "Нет подключения к интернету", 64.0f);
  ui.Label("Hint", c.NoInternetConnectionPanel, Rect::At(kCentre, {0, 60}, {960, 120}),
           "Проверьте соединение и попробуйте снова", 44.0f);
  ui.ButtonWithLabel("RetryButton", c.NoInternetConnectionPanel, Rect::At(kCentre, {0, -160}, {560, 170}), "Повторить", kGreen);
}

void BuildConsentPanel(UiBuilder& ui, tg::GameObject* canvas, ButtonsScripts& c) {
  c.GDPRPanel = &ui.Panel("GDPRPanel", canvas, Rect::Fill(), kDim, false).gameObject();
  ui.Panel("Card", c.GDPRPanel, Rect::At(kCentre, {0, 60}, {940, 900}), kCard);
  ui.Label("Title", c.GDPRPanel, Rect::At(kCentre, {0, 400}, {900, 120}), "Ваши данные", 72.0f);
  ui.Label("Body", c.GDPRPanel, Rect::At(kCentre, {0, 120}, {860, 420}),
           "Мы используем данные об устройстве и игре, чтобы показывать рекламу и делать игру лучше. "
           "Нажимая «Принять», вы соглашаетесь с политикой конфиденциальности.",
           44.0f);
  ui.ButtonWithLabel("AcceptButton", c.GDPRPanel, Rect::At(kCentre, {0, -220}, {600, 170}), "Принять", kGreen);
  ui.ButtonWithLabel("PrivacyPolicyButton", c.GDPRPanel, Rect::At(kCentre, {0, -400}, {760, 120}),
                     "Политика конфиденциальности", kBlue);
}

}  // namespace

void BuildLowPolyCityDemo(tg::Scene& scene, const GameSettings& settings) {
  tg::GameObject& cam = BuildCamera(scene);

  UiBuilder ui(scene);
  tg::GameObject& canvas = ui.Node("Canvas", nullptr, Rect::Fill());
  canvas.AddComponent<tg::Canvas>();
  auto& clips = canvas.AddComponent<tg::ClipPlayer>();
  auto& controller = canvas.AddComponent<ButtonsScripts>(settings);
  controller.Cam = &cam;
  controller.ListOfCovers = CoverTracks();

  // Later siblings draw over earlier ones.
  BuildMenu(ui, &canvas, controller);
  BuildPrizeBadges(ui, &canvas, controller);
  BuildResultPanel(ui, &canvas, controller);
  BuildLoadingPanel(ui, &canvas, controller, clips);
  BuildNoInternetPanel(ui, &canvas, controller);
  BuildConsentPanel(ui, &canvas, controller);

  BindButtons(scene, controller);
}

void RegisterLowPolyCityDemo(tg::SceneManager& scenes, const GameSettings& settings) {
  scenes.Register(kCityScene, [settings](tg::Scene& scene) { BuildLowPolyCityDemo(scene, settings); });
}

ButtonsScripts* FindController(tg::Scene& scene) {
  tg::GameObject* canvas = scene.Find("Canvas");
  return canvas ? canvas->GetComponent<ButtonsScripts>() : nullptr;
}

}  // namespace tagalong
