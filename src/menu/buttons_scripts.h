#pragma once
// The menu and game controller: one behaviour on the canvas. Its member functions live in the
// folder of the part of the game they belong to (menu/startup.cpp, economy/..., ads/...).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"
#include "menu/controller_refs.h"
#include "platform/anim/clip_player.h"
#include "platform/audio/audio.h"
#include "platform/core/game_object.h"
#include "platform/core/routine.h"
#include "platform/services/ads_sdk.h"
#include "platform/ui/ui.h"

namespace tagalong {

inline constexpr const char* kCityScene = "LowPolyCity_Demo";

class ButtonsScripts : public tg::Behaviour {
 public:
  explicit ButtonsScripts(const GameSettings& settings);

  // Process-lifetime state: it survives scene reloads and starts again with the process.
  static inline bool StartGame = false;                              // a round is under way (from LestPlay to EndGame)
  static inline int32_t GameNumberForWheel = 0;                      // rounds toward the wheel's offer at 4
  static inline int32_t GameNumberForMenuMoneyBonus = 0;             // rounds toward the menu money bonus
  static inline int32_t GameNumberForOurGamesButtons = 0;            // which our-games link the next Start shows
  static inline int32_t GameNumberForCovers = 0;                     // rounds played from the current playlist of 4
  static inline int32_t AdditionalMultiply = 1;                      // the bought multiplier for the next round
  static inline int32_t AdditionalTime = 0;                          // the bought extra seconds for the next round
  static inline std::vector<tg::AudioClipRef> StaticListOfCovers{};  // the playlist, drawn by Start
  static inline int32_t GameNumberForInterstitial = 0;               // rounds since the last interstitial
  static inline int32_t GameNumnerForInitialize = 0;                 // rounds played; the ad SDK starts while 0
  // Back to the values of a fresh process.
  static void ResetStatics();

  // The scene's objects the controller drives, grouped by the part of the game that uses them; each
  // one's note is in the list.
#define TAGALONG_DECLARE_REF(Type, Name, note) Type* Name = nullptr;
#define TAGALONG_DECLARE_LIST(Type, Name, count, note) std::vector<Type*> Name;
  TAGALONG_CONTROLLER_REFS(TAGALONG_DECLARE_REF, TAGALONG_DECLARE_LIST)
#undef TAGALONG_DECLARE_REF
#undef TAGALONG_DECLARE_LIST
  // The cover tracks a playlist is drawn from; set by the scene builder, and Start removes those it
  // draws.
  std::vector<tg::AudioClipRef> ListOfCovers;

  // A round's state; a scene load starts it afresh.
  float TimeForGame = 0.0f;         // seconds left in the round
  bool SetWheelBlockPanel = false;  // the round has ended: the result panel updates every frame

  // Rewards: the video's reward code (1 money bonus, 2 wheel, 3 triple), whether this result was
  // already tripled, and the wheel's outcome.
  int32_t WhichReward = 0;
  bool MultiplyAlreadyWas = false;
  int32_t lucky = 0;

  // Encounters.
  int32_t ForActivateKreshBonus = 0;  // followers met this game while Kresh1 is owned

  // Ad slots: null until the menu first requests them, or when the run has no ads service.
  std::shared_ptr<tg::InterstitialAd> interstitial;
  std::shared_ptr<tg::RewardedAd> rewardedAd;
  std::string adUnitId;     // the interstitial's, from the settings
  std::string adUnitIdRew;  // the rewarded ad's, from the settings

  // Start-up.
  void Start() override;
  tg::Routine GetRequest(std::string url);
  void AcceptPolicy();
  void PolicyButton();

  // Ad slots.
  void RequestInterstitialAd();
  void RequestRewardedAd();
  // Reward buttons: set the reward code, then show the rewarded ad.
  void GetMoneyBonus();
  void LuckyWheel();
  void Multiply();
  // Ad events, on the main thread. Only the earned reward and a closed interstitial do anything.
  void HandleRewardedAdLoaded(tg::AdObject& sender, const tg::AdEventArgs& args);
  void HandleRewardedAdFailedToLoad(tg::AdObject& sender, const tg::AdEventArgs& args);
  void HandleRewardedAdOpening(tg::AdObject& sender, const tg::AdEventArgs& args);
  void HandleRewardedAdFailedToShow(tg::AdObject& sender, const tg::AdEventArgs& args);
  void HandleUserEarnedReward(tg::AdObject& sender, const tg::AdEventArgs& args);
  void HandleRewardedAdClosed(tg::AdObject& sender, const tg::AdEventArgs& args);
  void HandleOnAdLoaded(tg::AdObject& sender, const tg::AdEventArgs& args);
  void HandleOnAdFailedToLoad(tg::AdObject& sender, const tg::AdEventArgs& args);
  void HandleOnAdOpened(tg::AdObject& sender, const tg::AdEventArgs& args);
  void HandleOnAdClosed(tg::AdObject& sender, const tg::AdEventArgs& args);
  void HandleOnAdLeavingApplication(tg::AdObject& sender, const tg::AdEventArgs& args);

  // Rewards.
  // Closes the wheel's panels and shows the result with the prize in it.
  void GetLuckyWheelBonus();
  tg::Routine TryLoadMenuMoneyBonus();
  // The result panel's per-frame displays, once a game has ended.
  void UpdateResultPanel();
  // Money-bonus buttons: 0 not yet due, 1 ready (with its amount), 2 due but no video loaded.
  void ShowMoneyBonusButton(int state);

  // One game.
  void FirstMode();
  void SecondMode();
  void LestPlay();
  tg::Routine SulkaAndZemblaxoBonus();
  void UpdateCounter();
  void SimpleFinish();
  void Update() override;

  // Menu panels, settings and links.
  void OpenModePanel();
  void CloseModePanel();
  void OpenShop();
  void OpenPerformances();
  void OpenBonuses();
  void CloseShop();
  void OpenSettingsPanel();
  void OpenMoneyBonusPanel();
  void OpenMoneyBonusInfoPanel();
  void OpenOurGames();
  void CloseUniversalMenuPanel();
  void MusicSettingsButton(int32_t mode);
  void VibratoinSettingsButton(int32_t mode);
  void OpenPirrup();
  void OpenTavreen();
  void OpenVkGroup();

  // Shop screen.
  void UpdateBalance();

  // Encounters: counts a follower met in the collect mode toward the Kresh1 bonus.
  void Kresh1BonusCounter();

  // Purchases. Look operations: status 0 buys, 1 wears, anything else does nothing.
  void TimeBoost();
  void MultiplyBoost();
  void Tumo();
  void Gromby(int32_t status);
  void Sulka(int32_t status);
  void Drobin(int32_t status);
  void Bumbarello(int32_t status);
  void Zemblaxo(int32_t status);
  void Trinkeel(int32_t status);
  void Rare(int32_t status);
  void Rector();
  void Teacher();
  void SulkaBonus();
  void ZemblaxoBonus();
  void Kresh1();
  void Kresh2();
  void CloseKresh2Bonus();

  const GameSettings& settings() const { return settings_; }

 private:
  void BuildMenu();
  tg::ClipPlayer& clips() const;
  void OpenInBrowser(const std::string& url);
  tg::GameObject& WornAvatar() const;
  void BeginMode(int32_t mode);
  void SilenceMenu();
  void MenuMusicFollowsSetting();
  void FollowWithCamera();
  void EndGame();
  void OfferWheel();
  void SpinWheel();
  void ShowRewardedAd(int32_t reward);
  void Upgrade(std::string_view costKey, void (*raise)());
  void LookOperation(int32_t look, int32_t status);
  void WearLook(int32_t look);
  void BuyLook(int32_t look);
  void BuyBonus(int32_t bonus);
  void ShowUniversalPage(size_t page);
  void RefreshMusicDisplay();

  GameSettings settings_;
};

}  // namespace tagalong
