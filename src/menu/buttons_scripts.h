#pragma once
// The menu and game controller: one behaviour on the canvas. Its member functions live in the
// folder of the part of the game they belong to (menu/startup.cpp, economy/..., ads/...).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"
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

  // Process-lifetime counters: they survive scene reloads and start again with the process.
  static inline bool StartGame = false;
  static inline int32_t GameNumberForWheel = 0;
  static inline int32_t GameNumberForMenuMoneyBonus = 0;
  static inline int32_t GameNumberForOurGamesButtons = 0;
  static inline int32_t GameNumberForCovers = 0;
  static inline int32_t AdditionalMultiply = 1;
  static inline int32_t AdditionalTime = 0;
  static inline std::vector<tg::AudioClipRef> StaticListOfCovers{};
  static inline int32_t GameNumberForInterstitial = 0;
  static inline int32_t GameNumnerForInitialize = 0;
  // Back to the values of a fresh process.
  static void ResetStatics();

  // Scene references: start-up.
  tg::GameObject* GDPRPanel = nullptr;
  tg::GameObject* LoadingPanel = nullptr;
  tg::GameObject* NoInternetConnectionPanel = nullptr;
  std::vector<tg::GameObject*> OurGamesButtons;
  tg::Image* MoneyBonusPanel = nullptr;
  tg::Text* AmountOfAdditionalMultiplyBonus = nullptr;
  tg::Image* TimerBonusPanel = nullptr;
  tg::Text* AmountOfAdditionalTimeBonus = nullptr;
  std::vector<tg::GameObject*> BonusMoneyButtons;
  tg::Text* AmountOfMoneyBonusInfoText = nullptr;
  tg::Image* WheelBlockPanel = nullptr;
  tg::GameObject* Cam = nullptr;
  std::vector<tg::AudioClipRef> ListOfCovers;

  // Scene references: the game.
  std::vector<tg::GameObject*> zorvan;  // avatars by look index
  tg::GameObject* ModePanel = nullptr;
  tg::GameObject* MenuPanel = nullptr;
  tg::GameObject* GamePanel = nullptr;
  tg::GameObject* LosePanel = nullptr;
  tg::GameObject* Joystick = nullptr;
  tg::GameObject* PlayButton = nullptr;
  tg::Text* TimerText = nullptr;
  tg::Image* TimerImage = nullptr;
  tg::Text* InGameMoney = nullptr;
  tg::Image* InGameMoneyCounterImage = nullptr;
  tg::Text* EarningsPerGameWithoutMultiply = nullptr;
  tg::Text* EarningsPerGameWithMultiply = nullptr;
  std::vector<tg::GameObject*> RectorsBonus;
  std::vector<tg::GameObject*> MastersBonus;
  tg::GameObject* SulkaBonusObj = nullptr;
  tg::GameObject* ZemblaxoBonusObj = nullptr;
  tg::GameObject* Kresh1obj = nullptr;
  tg::GameObject* Kresh2obj = nullptr;
  tg::GameObject* Kresh1Bonus = nullptr;  // children 0..15: the progress cells
  tg::Text* WheelPercentage = nullptr;
  tg::GameObject* VideoButtonForWheel = nullptr;
  tg::GameObject* WheelNoInternetConnection = nullptr;
  float TimeForGame = 0.0f;
  bool SetWheelBlockPanel = false;

  // Scene references: menu panels and settings.
  tg::GameObject* ShopPanel = nullptr;
  tg::GameObject* UniversalMenuPanel = nullptr;
  std::vector<tg::GameObject*> UniversalPanelPanels;  // settings, money bonus, money-bonus info, our games
  std::vector<tg::GameObject*> MusicSettings;
  std::vector<tg::GameObject*> VibrationSetting;
  tg::Text* MoneyBonusInfoText = nullptr;

  // Scene references: the shop screen.
  tg::Text* MenuMoney = nullptr;
  tg::Image* MenuBalance = nullptr;
  tg::Text* CostOfTime = nullptr;
  tg::Text* CostOfMultiply = nullptr;
  tg::Text* AmountOfTimeBonus = nullptr;
  tg::Text* AmountOfMultiplyBonus = nullptr;
  std::vector<tg::Image*> CoinAndClock;                     // 0 multiplier, 1 time
  std::vector<tg::GameObject*> UParrows;                    // 0 multiplier, 1 time
  std::vector<tg::GameObject*> MultiplyAndTimeBoostsPanels;  // each carries its upgrade's button
  tg::Text* ShopMoney = nullptr;
  std::vector<tg::GameObject*> ShopOfPerformancesButtons;  // look cards: buy, wear, worn marker
  std::vector<tg::GameObject*> ShopOfBonusesButtons;       // bonus cards: buy, owned marker
  tg::Text* CautionText = nullptr;
  tg::GameObject* CautionTape = nullptr;
  tg::GameObject* SecondModeButton = nullptr;
  tg::GameObject* Kresh2BonusPanel = nullptr;

  // Scene references: rewards.
  tg::GameObject* ButtonOfMultiplyBalance = nullptr;
  tg::GameObject* WheelSpinPanel = nullptr;
  tg::GameObject* GetWinningPanel = nullptr;
  std::vector<tg::GameObject*> WinningPanelItems;  // one prize picture per wheel outcome
  int32_t WhichReward = 0;
  bool MultiplyAlreadyWas = false;
  int32_t lucky = 0;

  // Encounters.
  int32_t ForActivateKreshBonus = 0;  // followers met this game while Kresh1 is owned

  // Ad slots.
  std::shared_ptr<tg::InterstitialAd> interstitial;
  std::shared_ptr<tg::RewardedAd> rewardedAd;
  std::string adUnitId;
  std::string adUnitIdRew;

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
