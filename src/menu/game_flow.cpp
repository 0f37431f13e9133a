// One game: the mode choice, the countdown's start, the one-second game clock with passive income,
// the in-game counters, the end of the game and the way back to the menu.
#include <string>

#include "menu/buttons_scripts.h"
#include "menu/scene_refs.h"
#include "persistence/progress_keys.h"
#include "persistence/safe_prefs.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/physics/collider.h"
#include "scene/city/city_layout.h"
#include "world/avatar/player_joystick.h"
#include "world/camera/camera_follow.h"

namespace tagalong {
namespace {

// One row of a size table. LayOut takes the first row that fits, so rows must stand in rising
// order of their bound.
struct Layout {
  int32_t below;  // applies to values below this bound
  tg::Vec2 size;
  tg::Vec2 badge;
};

// By seconds left, from 1 up; 1000 and more keep the layout.
constexpr Layout kTimerLayout[] = {
    {10, {276.3f, 170.0f}, {468.9f, -232.0f}},
    {100, {362.3f, 170.0f}, {554.9f, -232.0f}},
    {1000, {448.3f, 170.0f}, {640.9f, -232.0f}},
};
// By rounded earnings, from 10 up; below 10 and from 100000 the layout is kept.
constexpr Layout kMoneyLayout[] = {
    {100, {363.96f, 170.0f}, {-477.3f, -231.998f}},
    {1000, {449.96f, 170.0f}, {-563.3f, -231.998f}},
    {10000, {535.95996f, 170.0f}, {-649.3f, -231.998f}},
    {100000, {621.95996f, 170.0f}, {-735.3f, -231.998f}},
};

// Rows are tried from the top and the first bound above the value wins: 57 seconds passes the row
// for 10 and gets the row for 100, width 362.3. A value at or above the last bound changes
// nothing. In both tables each further digit widens the background by 86 and moves the badge by
// the same 86, so the two must be changed together.
template <size_t N>
void LayOut(const Layout (&table)[N], int32_t value, tg::Image& background, tg::Image& badge) {
  for (const Layout& row : table) {
    if (value >= row.below) continue;
    Required(background.gameObject().GetComponent<tg::RectTransform>(), "rectangle").sizeDelta = row.size;
    Required(badge.gameObject().GetComponent<tg::RectTransform>(), "rectangle").anchoredPosition = row.badge;
    return;
  }
}

std::string IntText(int32_t v) { return std::to_string(v); }
// The cast drops the fraction instead of rounding: 29.9 would show as 29.
std::string TimeText(float seconds) { return std::to_string(static_cast<int64_t>(seconds)); }

// Earnings live in the store as a float and are rounded only here, so the counter, the result
// panel and the payout agree.
int32_t RoundedEarnings() { return tg::RoundToInt(SafePrefs::GetFloat(keys::EarningsPerGame, 0.0f)); }

// The collider is on only between LestPlay and EndGame.
void SetCollider(tg::GameObject& avatar, bool enabled) {
  Required(avatar.GetComponent<tg::CapsuleCollider>(), "capsule collider of the avatar").enabled = enabled;
}

// A passive-income object runs its animation, and its sound while music is on.
void StartPassiveBonusObject(std::string_view statusKey, tg::GameObject* object, const char* what) {
  // Only status 1, owned, starts the object; otherwise it may even be unset, because the reference
  // is checked after this line.
  if (SafePrefs::GetInt(statusKey, 0) != 1) return;
  tg::GameObject& o = Required(object, what);
  Required(o.GetComponent<tg::Animator>(), "animator of a bonus object").enabled = true;
  if (SafePrefs::GetInt(keys::Music, 0) != 0) return;
  // Its sound plays from the moment it is switched on.
  auto& sound = Required(o.GetComponent<tg::AudioSource>(), "audio source of a bonus object");
  // Enabling may already start the sound, so Play is called only if it is still silent.
  sound.enabled = true;
  if (!sound.isPlaying()) sound.Play();
}

}  // namespace

// The stored look is an index into zorvan. A missing value reads as 0, the first look; an index
// outside the container, negative ones included, makes at() throw.
tg::GameObject& ButtonsScripts::WornAvatar() const {
  const int32_t look = SafePrefs::GetInt(keys::SelectedZorvan, 0);
  return Required(zorvan.at(static_cast<size_t>(look)), "zorvan");
}

// Steps shared by both modes: the game panel, the countdown, the length and a zero count.
void ButtonsScripts::BeginMode(int32_t mode) {
  PlayerJoystick::GameMode = mode;
  TAGALONG_REQUIRED(ModePanel).SetActive(false);
  TAGALONG_REQUIRED(MenuPanel).SetActive(false);
  TAGALONG_REQUIRED(GamePanel).SetActive(true);
  clips().Play("321");
  // The stored length plus the extra seconds won for this game: 30 and 10 give 40.
  TimeForGame = static_cast<float>(SafePrefs::GetInt(keys::Time, 0) + AdditionalTime);
  TAGALONG_REQUIRED(TimerText).text = TimeText(TimeForGame);
  // The reset must come before the counter is drawn, because RoundedEarnings reads this key back.
  SafePrefs::SetFloat(keys::EarningsPerGame, 0.0f);
  TAGALONG_REQUIRED(InGameMoney).text = IntText(RoundedEarnings());
}

void ButtonsScripts::FollowWithCamera() {
  Required(TAGALONG_REQUIRED(Cam).GetComponent<CameraFollow>(), "CameraFollow of Cam").letsgo = true;
}

// Sets the game up but does not start the clock; that waits for LestPlay. The avatar's sound
// source gets the cover for this game, picked by the number of games finished since the playlist
// was drawn.
void ButtonsScripts::FirstMode() {
  BeginMode(1);
  // Turns the listener of Cam off before the avatar's goes on, so the two are not active together.
  SilenceMenu();
  tg::GameObject& avatar = WornAvatar();
  Required(avatar.GetComponent<tg::AudioSource>(), "audio source of the avatar").clip =
      StaticListOfCovers.at(static_cast<size_t>(GameNumberForCovers));
  Required(avatar.GetComponent<tg::AudioListener>(), "audio listener of the avatar").enabled = true;
  FollowWithCamera();
}

void ButtonsScripts::SecondMode() {
  // Mode 2 differs from FirstMode in hiding the bonus objects and in leaving the avatar's clip
  // alone.
  BeginMode(2);
  // The shop bonuses take no part in the grow mode.
  for (size_t i = 0; i < size_t{city::kRectors}; ++i) Required(RectorsBonus.at(i), "RectorsBonus").SetActive(false);
  for (size_t i = 0; i < size_t{city::kMasters}; ++i) Required(MastersBonus.at(i), "MastersBonus").SetActive(false);
  for (tg::GameObject* o : {SulkaBonusObj, ZemblaxoBonusObj, Kresh1obj, Kresh2obj, Kresh1Bonus})
    Required(o, "a shop bonus object").SetActive(false);
  SilenceMenu();
  Required(WornAvatar().GetComponent<tg::AudioListener>(), "audio listener of the avatar").enabled = true;
  FollowWithCamera();
}

void ButtonsScripts::LestPlay() {
  // Must be set before the clock routine starts, since that routine quits at once when it is
  // false.
  StartGame = true;
  SetCollider(WornAvatar(), true);
  StartPassiveBonusObject(keys::StatusOf_SulkaBonus, SulkaBonusObj, "SulkaBonusObj");
  StartPassiveBonusObject(keys::StatusOf_ZemblaxoBonus, ZemblaxoBonusObj, "ZemblaxoBonusObj");
  StartRoutine(SulkaAndZemblaxoBonus());
}

// Each run is one tick: take off a second, add the income, end the game or fit the timer, wait,
// then start the next run. The first second goes before any wait, so a game of 30 seconds ends on
// its 30th tick, 29 waits after the first.
tg::Routine ButtonsScripts::SulkaAndZemblaxoBonus() {
  // The run started after EndGame stops here, which ends the chain.
  if (!StartGame) co_return;
  TimeForGame -= 1.0f;
  TAGALONG_REQUIRED(TimerText).text = TimeText(TimeForGame);
  const float factor = static_cast<float>(AdditionalMultiply);
  if (SafePrefs::GetInt(keys::StatusOf_SulkaBonus, 0) == 1) {
    const float multiplier = SafePrefs::GetFloat(keys::Multiplier, 0.0f);
    // One multiplier a second: with a multiplier of 1.5 and a factor of 2 this adds 3.
    SafePrefs::SetFloat(keys::EarningsPerGame, SafePrefs::GetFloat(keys::EarningsPerGame, 0.0f) + multiplier * factor);
    UpdateCounter();
  }
  if (SafePrefs::GetInt(keys::StatusOf_ZemblaxoBonus, 0) == 1) {
    const float multiplier = SafePrefs::GetFloat(keys::Multiplier, 0.0f);
    // Twice the income of the other bonus, 6 with the same numbers; owning both gives 9 a second.
    SafePrefs::SetFloat(keys::EarningsPerGame,
                        SafePrefs::GetFloat(keys::EarningsPerGame, 0.0f) + (multiplier + multiplier) * factor);
    UpdateCounter();
  }
  // Tested after the income is added, so the last second still counts in the totals that EndGame
  // shows.
  if (TimeForGame <= 0.0f)
    EndGame();
  else
    LayOut(kTimerLayout, static_cast<int32_t>(TimeForGame), TAGALONG_REQUIRED(TimerImage),
           TAGALONG_REQUIRED(TimerBonusPanel));
  co_await tg::WaitForSeconds{1.0};
  StartRoutine(SulkaAndZemblaxoBonus());
}

void ButtonsScripts::UpdateCounter() {
  const int32_t a = RoundedEarnings();
  TAGALONG_REQUIRED(InGameMoney).text = IntText(a);
  // The table has no lower bound, so without this return a value such as 7 would get the two-digit
  // layout.
  if (a < 10) return;
  LayOut(kMoneyLayout, a, TAGALONG_REQUIRED(InGameMoneyCounterImage), TAGALONG_REQUIRED(MoneyBonusPanel));
}

// Stops play, shows the result and advances the counters that BuildMenu reads after the scene is
// loaded again. Nothing is paid into the wallet here; SimpleFinish does that.
void ButtonsScripts::EndGame() {
  StartGame = false;
  tg::GameObject& avatar = WornAvatar();
  SetCollider(avatar, false);
  TAGALONG_REQUIRED(LosePanel).SetActive(true);
  TAGALONG_REQUIRED(Joystick).SetActive(false);
  TAGALONG_REQUIRED(EarningsPerGameWithoutMultiply).text = IntText(RoundedEarnings());
  // Multiplied in 64 bits and then clamped, so 800000000 does not overflow when tripled.
  TAGALONG_REQUIRED(EarningsPerGameWithMultiply).text = IntText(tg::ClampToInt32(3 * int64_t{RoundedEarnings()}));
  // Both extras last one game; 1 and 0 are their neutral values.
  AdditionalMultiply = 1;
  AdditionalTime = 0;
  TAGALONG_REQUIRED(SulkaBonusObj).SetActive(false);
  TAGALONG_REQUIRED(ZemblaxoBonusObj).SetActive(false);
  // From the next frame on, Update also calls UpdateResultPanel.
  SetWheelBlockPanel = true;
  ++GameNumberForWheel;
  ++GameNumberForMenuMoneyBonus;
  ++GameNumberForCovers;
  ++GameNumberForInterstitial;
  ++GameNumnerForInitialize;
  Required(avatar.GetComponent<tg::AudioSource>(), "audio source of the avatar").Stop();
  Required(avatar.GetComponent<tg::AudioListener>(), "audio listener of the avatar").enabled = false;
  // The playlist holds up to four covers. Clearing it and going back to 0 makes BuildMenu draw a
  // new one.
  if (GameNumberForCovers == 4) {
    StaticListOfCovers.clear();
    GameNumberForCovers = 0;
  }
  // Due from the third game on. If no ad is loaded the counter is kept, so the next game tries
  // again.
  if (GameNumberForInterstitial > 2 && interstitial && interstitial->IsLoaded()) {
    interstitial->Show();
    GameNumberForInterstitial = 0;
  }
  // BuildMenu sets this counter back to 0 at the next menu load, so the offer comes once in four
  // games.
  if (GameNumberForWheel == 4) OfferWheel();
}

// With a rewarded ad ready, the block gives way to the video button; otherwise the wheel stays
// fully covered and the connection notice appears.
void ButtonsScripts::OfferWheel() {
  tg::Image& block = TAGALONG_REQUIRED(WheelBlockPanel);
  tg::Text& percentage = TAGALONG_REQUIRED(WheelPercentage);
  if (rewardedAd && rewardedAd->IsLoaded()) {
    block.gameObject().SetActive(false);
    percentage.gameObject().SetActive(false);
    TAGALONG_REQUIRED(VideoButtonForWheel).SetActive(true);
    clips().Play("LuckyWheelSpinButton");
  } else {
    TAGALONG_REQUIRED(WheelNoInternetConnection).SetActive(true);
    block.SetFillAmount(1.0f);
    percentage.gameObject().SetActive(false);
    block.gameObject().SetActive(true);
  }
}

// Pays the plain earnings, not the tripled sum, into the wallet, then reloads the scene. The sum
// is made in 64 bits and clamped, so a full wallet cannot wrap to a negative one.
void ButtonsScripts::SimpleFinish() {
  const int32_t earned = RoundedEarnings();
  SafePrefs::SetInt(keys::Balance, tg::ClampToInt32(int64_t{SafePrefs::GetInt(keys::Balance, 0)} + earned));
  // EndGame has already counted this game, so 1 and 2 mean the first and second game of the
  // current pair.
  if (GameNumberForMenuMoneyBonus == 1) SafePrefs::SetInt(keys::MoneyBonusFirst, earned);
  if (GameNumberForMenuMoneyBonus == 2) SafePrefs::SetInt(keys::MoneyBonusSecond, earned);
  engine().scenes().Load(kCityScene);
}

void ButtonsScripts::Update() {
  if (StartGame) return;
  // The play button swells from 0.75 to 1.0 and shrinks back every half second: at 0.1 s and again
  // at 0.4 s the scale is 0.85.
  const float p = tg::PingPong(static_cast<float>(engine().time().time), 0.25f);
  TAGALONG_REQUIRED(PlayButton).transform().localScale = {0.75f + p, 0.75f + p, 1.0f};
  if (SetWheelBlockPanel) UpdateResultPanel();
}

}  // namespace tagalong
