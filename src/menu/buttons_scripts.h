#pragma once
// The menu and game controller: one behaviour on the canvas. Its member functions live in the
// folder of the part of the game they belong to (menu/startup.cpp, economy/..., ads/...).
#include <memory>
#include <string>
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

  // Rewards.
  tg::Routine TryLoadMenuMoneyBonus();
  // Money-bonus buttons: 0 not yet due, 1 ready (with its amount), 2 due but no video loaded.
  void ShowMoneyBonusButton(int state);

  // Shop screen.
  void UpdateBalance();

  const GameSettings& settings() const { return settings_; }

 private:
  void BuildMenu();
  tg::ClipPlayer& clips() const;

  GameSettings settings_;
};

}  // namespace tagalong
