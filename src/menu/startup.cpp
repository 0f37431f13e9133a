// Start-up: consent, the connectivity check and the menu build-up.
#include <algorithm>
#include <string>

#include "menu/buttons_scripts.h"
#include "menu/scene_refs.h"
#include "persistence/progress_keys.h"
#include "persistence/safe_prefs.h"
#include "platform/core/engine.h"
#include "platform/services/browser.h"
#include "platform/services/http_client.h"

namespace tagalong {

ButtonsScripts::ButtonsScripts(const GameSettings& settings)
    : adUnitId(settings.interstitialAdUnitId), adUnitIdRew(settings.rewardedAdUnitId), settings_(settings) {}

// Puts the values that outlive a scene load back to their starting state. The multiplier goes to
// 1, not 0, because it is a factor in the passive income.
void ButtonsScripts::ResetStatics() {
  StartGame = false;
  GameNumberForWheel = 0;
  GameNumberForMenuMoneyBonus = 0;
  GameNumberForOurGamesButtons = 0;
  GameNumberForCovers = 0;
  AdditionalMultiply = 1;
  AdditionalTime = 0;
  StaticListOfCovers.clear();
  GameNumberForInterstitial = 0;
  GameNumnerForInitialize = 0;
}

tg::ClipPlayer& ButtonsScripts::clips() const {
  return Required(gameObject().GetComponent<tg::ClipPlayer>(), "clip player of the controller");
}

// With consent stored, the loading panel covers the menu until GetRequest ends. Without it the
// menu is not built at all; AcceptPolicy reloads the scene and this method then takes the first
// path.
void ButtonsScripts::Start() {
  if (SafePrefs::GetInt(keys::GDPR, 0) != 0) {
    TAGALONG_REQUIRED(LoadingPanel).SetActive(true);
    clips().Play("LoadingPanelAnimation");
    StartRoutine(GetRequest(settings_.connectivityUrl));
    return;
  }
  // First launch, or consent lost: the consent panel over the menu, and the first-run progress.
  TAGALONG_REQUIRED(GDPRPanel).SetActive(true);
  // The writes are unconditional: whenever the consent key reads 0, the wallet goes back to 60.
  WriteFirstRunDefaults();
}

void ButtonsScripts::AcceptPolicy() {
  // Must be stored before the load, since Start of the new scene reads it.
  SafePrefs::SetInt(keys::GDPR, 1);
  engine().scenes().Load(kCityScene);
}

void ButtonsScripts::PolicyButton() { OpenInBrowser(settings_.privacyPolicyUrl); }

void ButtonsScripts::OpenInBrowser(const std::string& url) {
  if (tg::Browser* browser = engine().services().browser) browser->Open(url);
}

// The address is taken by value because the routine outlives the call that starts it.
tg::Routine ButtonsScripts::GetRequest(std::string url) {
  // Owned by this routine: released at its end, also when a step below fails or the scene goes.
  std::unique_ptr<tg::HttpRequest> request;
  if (tg::HttpClient* http = engine().services().http) request = http->Get(url);
  // The raw pointer stays valid during the wait, as the request is held by this same routine.
  if (request) co_await tg::WaitUntil{[r = request.get()] { return r->isDone(); }};

  // Having no HTTP client counts as having no connection.
  if (!request || request->isNetworkError()) {
    // The loading panel stays: the menu is not usable until a later load gets through.
    TAGALONG_REQUIRED(NoInternetConnectionPanel).SetActive(true);
  } else {
    BuildMenu();
  }
  request.reset();
}

void ButtonsScripts::BuildMenu() {
  // EndGame raises this counter, so the ads SDK is initialised only on menu builds before the
  // first finished game.
  if (GameNumnerForInitialize == 0)
    if (tg::AdsSdk* ads = engine().services().ads) ads->Initialize([] {});
  RequestInterstitialAd();
  RequestRewardedAd();

  // The two buttons take turns from one menu build to the next.
  if (GameNumberForOurGamesButtons == 0) {
    TAGALONG_REQUIRED(OurGamesButtons.at(0)).SetActive(true);
    GameNumberForOurGamesButtons = 1;
  } else if (GameNumberForOurGamesButtons == 1) {
    TAGALONG_REQUIRED(OurGamesButtons.at(1)).SetActive(true);
    GameNumberForOurGamesButtons = 0;
  }

  if (AdditionalMultiply > 1) {
    TAGALONG_REQUIRED(MoneyBonusPanel).gameObject().SetActive(true);
    TAGALONG_REQUIRED(AmountOfAdditionalMultiplyBonus).text = "X" + std::to_string(AdditionalMultiply);
  }
  if (AdditionalTime > 0) {
    TAGALONG_REQUIRED(TimerBonusPanel).gameObject().SetActive(true);
    TAGALONG_REQUIRED(AmountOfAdditionalTimeBonus).text = "+" + std::to_string(AdditionalTime);
  }

  // Two finished games complete a pair, so the count restarts. If the rewarded ad is not ready
  // yet, a routine keeps after it and the button appears in its other state.
  if (GameNumberForMenuMoneyBonus == 2) {
    GameNumberForMenuMoneyBonus = 0;
    if (rewardedAd && rewardedAd->IsLoaded()) {
      ShowMoneyBonusButton(1);
    } else {
      StartRoutine(TryLoadMenuMoneyBonus());
      ShowMoneyBonusButton(2);
    }
  } else {
    ShowMoneyBonusButton(0);
  }

  // The block shrinks by a quarter with each finished game: 0.75 after one, 0.25 after three. At
  // four OfferWheel has already had its turn, so the count begins again.
  switch (GameNumberForWheel) {
    case 1:
      TAGALONG_REQUIRED(WheelBlockPanel).SetFillAmount(0.75f);
      break;
    case 2:
      TAGALONG_REQUIRED(WheelBlockPanel).SetFillAmount(0.5f);
      break;
    case 3:
      TAGALONG_REQUIRED(WheelBlockPanel).SetFillAmount(0.25f);
      break;
    case 4:
      GameNumberForWheel = 0;
      break;
    default:
      break;
  }

  // Zero at first start and again after every fourth game; in between the drawn playlist is kept.
  if (GameNumberForCovers == 0) {
    // Four covers without repetition. A scene with fewer clips gets a shorter playlist.
    for (int draw = 0; draw < 4 && !ListOfCovers.empty(); ++draw) {
      const int32_t i = engine().random().RandomInt(0, static_cast<int32_t>(ListOfCovers.size()));
      tg::AudioClipRef clip = ListOfCovers[static_cast<size_t>(i)];
      StaticListOfCovers.push_back(clip);
      // Removing the drawn clip is what prevents repeats. Only the first match goes, so a clip
      // listed twice in the scene can still come up twice.
      ListOfCovers.erase(std::find(ListOfCovers.begin(), ListOfCovers.end(), clip));
    }
  }

  MenuMusicFollowsSetting();
  // Hidden near the end, so a step that throws above leaves the menu covered.
  TAGALONG_REQUIRED(LoadingPanel).SetActive(false);
  UpdateBalance();
}

}  // namespace tagalong
