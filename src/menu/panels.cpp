// Menu panels, the music and vibration settings and the outside links. Panels come in through their
// clips and leave by being hidden; every close redraws the shop screen.
#include "menu/buttons_scripts.h"
#include "menu/scene_refs.h"
#include "persistence/progress_keys.h"
#include "persistence/safe_prefs.h"

namespace tagalong {
namespace {
// These page numbers are positions in UniversalPanelPanels, so the scene must keep its pages in
// this order.
constexpr size_t kSettingsPage = 0;
constexpr size_t kMoneyBonusPage = 1;
constexpr size_t kMoneyBonusInfoPage = 2;
constexpr size_t kOurGamesPage = 3;

void Show(tg::GameObject* o, bool shown, const char* what) { Required(o, what).SetActive(shown); }
}  // namespace

void ButtonsScripts::OpenModePanel() { clips().Play("ModePanelOpen"); }

void ButtonsScripts::CloseModePanel() {
  TAGALONG_REQUIRED(ModePanel).SetActive(false);
  UpdateBalance();
}

void ButtonsScripts::OpenShop() { clips().Play("OpenShop"); }
void ButtonsScripts::OpenPerformances() { clips().Play("OpenPerformances"); }
void ButtonsScripts::OpenBonuses() { clips().Play("OpenBonuses"); }

void ButtonsScripts::CloseShop() {
  TAGALONG_REQUIRED(ShopPanel).SetActive(false);
  UpdateBalance();
}

// Walks all four pages and leaves just the requested one active, so whichever page was open before
// needs no closing. A fifth page needs a larger loop bound as well as a new constant.
void ButtonsScripts::ShowUniversalPage(size_t page) {
  clips().Play("OpenUniversalMenuPanel");
  for (size_t i = 0; i < 4; ++i) Show(UniversalPanelPanels.at(i), i == page, "UniversalPanelPanels");
}

void ButtonsScripts::OpenSettingsPanel() {
  // This also reapplies the menu music, because the refresh ends in MenuMusicFollowsSetting.
  RefreshMusicDisplay();
  ShowUniversalPage(kSettingsPage);
}

void ButtonsScripts::OpenMoneyBonusPanel() { ShowUniversalPage(kMoneyBonusPage); }

void ButtonsScripts::OpenMoneyBonusInfoPanel() {
  ShowUniversalPage(kMoneyBonusInfoPage);
  // Games still to play before the bonus: 2 with none finished, 1 after one. BuildMenu turns a
  // count of 2 back into 0 before the menu is used.
  TAGALONG_REQUIRED(MoneyBonusInfoText).text = std::to_string(2 - GameNumberForMenuMoneyBonus);
}

void ButtonsScripts::OpenOurGames() { ShowUniversalPage(kOurGamesPage); }

void ButtonsScripts::CloseUniversalMenuPanel() {
  TAGALONG_REQUIRED(UniversalMenuPanel).SetActive(false);
  UpdateBalance();
}

void ButtonsScripts::MusicSettingsButton(int32_t mode) {
  // Stored first, because the refresh takes its state from the store and not from the argument.
  SafePrefs::SetInt(keys::Music, mode);
  RefreshMusicDisplay();
}

// Only stores the choice and redraws; unlike music, nothing has to be started or stopped.
void ButtonsScripts::VibratoinSettingsButton(int32_t mode) {
  SafePrefs::SetInt(keys::Vibration, mode);
  UpdateBalance();
}

// Shows what the store holds, and makes the menu music follow it.
void ButtonsScripts::RefreshMusicDisplay() {
  const bool on = SafePrefs::GetInt(keys::Music, 0) == 0;
  auto& parts = MusicSettings;
  // Part 0 is always shown; parts 2 and 3 belong to music on, parts 1 and 4 to music off.
  Show(parts.at(0), true, "MusicSettings");
  Show(parts.at(1), !on, "MusicSettings");
  Show(parts.at(2), on, "MusicSettings");
  Show(parts.at(3), on, "MusicSettings");
  Show(parts.at(4), !on, "MusicSettings");
  MenuMusicFollowsSetting();
}

// Music off: silent, no listener. On: the listener, then the music from its start.
void ButtonsScripts::MenuMusicFollowsSetting() {
  // Any value other than 0 counts as off, here and in RefreshMusicDisplay.
  if (SafePrefs::GetInt(keys::Music, 0) != 0) {
    SilenceMenu();
    return;
  }
  tg::GameObject& cam = TAGALONG_REQUIRED(Cam);
  Required(cam.GetComponent<tg::AudioListener>(), "audio listener of Cam").enabled = true;
  Required(cam.GetComponent<tg::AudioSource>(), "audio source of Cam").Play();
}

// Used for the music setting and also by both game modes, where the avatar's listener takes over
// from the one on Cam.
void ButtonsScripts::SilenceMenu() {
  tg::GameObject& cam = TAGALONG_REQUIRED(Cam);
  Required(cam.GetComponent<tg::AudioSource>(), "audio source of Cam").Stop();
  Required(cam.GetComponent<tg::AudioListener>(), "audio listener of Cam").enabled = false;
}

// The three links come from the settings; without a browser service they do nothing.
void ButtonsScripts::OpenPirrup() { OpenInBrowser(settings_.ourGameFirstUrl); }
void ButtonsScripts::OpenTavreen() { OpenInBrowser(settings_.ourGameSecondUrl); }
void ButtonsScripts::OpenVkGroup() { OpenInBrowser(settings_.socialGroupUrl); }

}  // namespace tagalong
