// Encounters: what happens when the avatar touches a pedestrian during a game (the avatar's trigger
// is only on while a game runs), and the bonus routines they start.
#include "menu/buttons_scripts.h"
#include "menu/scene_refs.h"
#include "persistence/progress_keys.h"
#include "persistence/safe_prefs.h"
#include "platform/anim/clip_player.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/services/haptics.h"
#include "world/avatar/player_joystick.h"
#include "world/crowd/bonus_pedestrians.h"
#include "world/crowd/followers.h"

namespace tagalong {
namespace {

constexpr size_t kSpeedBurstChild = 0;
constexpr size_t kPlatinumCdChild = 1;
constexpr size_t kEncounterClip = 0;
constexpr size_t kPlatinumCdClip = 1;

// The followers met before the avatar's music starts, and before the platinum CD.
constexpr int32_t kMusicAfter = 2;
constexpr int32_t kPlatinumCdAfter = 16;
// Growth per absorbed follower while the target scale is at most kMaxGrowScale.
constexpr float kMaxGrowScale = 7.0f;
constexpr float kGrowStep = 0.2f;
constexpr float kGrowSpeedStep = 0.4f;
constexpr float kRectorFactor = 20.0f;
constexpr float kBurstSpeed = 18.0f;
constexpr float kAfterBurstSpeed = 12.0f;

bool On(std::string_view settingKey) { return SafePrefs::GetInt(settingKey, 0) == 0; }

template <class T>
T& ComponentOf(tg::GameObject& o, const char* what) {
  return Required(o.GetComponent<T>(), what);
}

tg::GameObject& Child(tg::Transform& t, size_t index) { return t.GetChild(index).gameObject(); }

}  // namespace

// One collider has one tag, so at most one case applies.
void PlayerJoystick::OnTriggerEnter(tg::Collider& other) {
  tg::GameObject& o = other.gameObject();
  if (o.CompareTag("Follower")) MeetFollower(o);
  if (o.CompareTag("Rector") && GameMode == 1) MeetRector(o);
  if (o.CompareTag("Master") && GameMode == 1) MeetMaster(o);
}

void PlayerJoystick::MeetFollower(tg::GameObject& follower) {
  auto& behaviour = ComponentOf<Followers>(follower, "Followers of a follower");
  const float factor = static_cast<float>(ButtonsScripts::AdditionalMultiply);
  const float gain = SafePrefs::GetFloat(keys::Multiplier, 0.0f) * factor;
  if (GameMode == 1) {
    behaviour.MeetZorvan(&transform());
    Earn(gain);
    controller().Kresh1BonusCounter();
    const int32_t met = NumberOfShkolnikov++;
    if (met == kPlatinumCdAfter && SafePrefs::GetInt(keys::StatusOf_Kresh1, 0) == 1) {
      StartPlatinumCd();
    } else if (met == kMusicAfter && On(keys::Music)) {
      audio().loop = true;
      audio().Play();
    }
  } else if (GameMode == 2) {
    behaviour.SecondMeetZorvan();
    Earn(gain);
    if (On(keys::Music)) PlayClipOnce(kEncounterClip);
    // In floats thirty steps of 0.2 from 1 stay just below 7, so the avatar grows 31 times.
    if (NextScale <= kMaxGrowScale) {
      NextScale += kGrowStep;
      speed += kGrowSpeedStep;
    }
  }
  // Met once: the follower's collider goes.
  ComponentOf<tg::BoxCollider>(follower, "box collider of a follower").enabled = false;
  if (On(keys::Vibration)) Vibrate();
}

void PlayerJoystick::MeetRector(tg::GameObject& rector) {
  if (On(keys::Music)) PlayClipOnce(kEncounterClip);
  if (On(keys::Vibration)) Vibrate();
  ComponentOf<Bonuses>(rector, "Bonuses of a rector").Meeting();
  // The factor goes in before the wheel's multiplier, as the float result depends on it.
  const float factor = static_cast<float>(ButtonsScripts::AdditionalMultiply);
  Earn((SafePrefs::GetFloat(keys::Multiplier, 0.0f) * kRectorFactor) * factor);
  ComponentOf<tg::CapsuleCollider>(rector, "capsule collider of a rector").enabled = false;
}

void PlayerJoystick::MeetMaster(tg::GameObject& master) {
  if (On(keys::Music)) PlayClipOnce(kEncounterClip);
  if (On(keys::Vibration)) Vibrate();
  ComponentOf<Bonuses>(master, "Bonuses of a master").Meeting();
  StartRoutine(PopaGorit());
  Child(transform(), kSpeedBurstChild).SetActive(true);
  speed = kBurstSpeed;
  ComponentOf<tg::CapsuleCollider>(master, "capsule collider of a master").enabled = false;
}

// The burst ends ten seconds after its own start, even if a later master began another one.
tg::Routine PlayerJoystick::PopaGorit() {
  co_await tg::WaitForSeconds{10.0};
  Child(transform(), kSpeedBurstChild).SetActive(false);
  speed = kAfterBurstSpeed;
}

// The platinum CD interrupts the game's track whatever the music setting says.
void PlayerJoystick::StartPlatinumCd() {
  tg::GameObject& cd = Child(transform(), kPlatinumCdChild);
  cd.SetActive(true);
  ComponentOf<tg::ClipPlayer>(cd, "clip player of the platinum CD").Play("PlatinumCD");
  audio().Stop();
  audio().loop = false;
  PlayClipOnce(kPlatinumCdClip);
  StartRoutine(FirstKreshBonus());
}

tg::Routine PlayerJoystick::FirstKreshBonus() {
  co_await tg::WaitForSeconds{12.0};
  tg::GameObject& cd = Child(transform(), kPlatinumCdChild);
  ComponentOf<tg::ClipPlayer>(cd, "clip player of the platinum CD").Play("PlatinumCD_Close");
  co_await tg::WaitForSeconds{1.0};
  cd.SetActive(false);
  tg::AudioSource& source = audio();
  source.loop = true;
  const auto& covers = ButtonsScripts::StaticListOfCovers;
  const int32_t game = ButtonsScripts::GameNumberForCovers;
  // Without a cover for this game the track stays silent.
  if (game < 0 || static_cast<size_t>(game) >= covers.size()) co_return;
  source.clip = covers[static_cast<size_t>(game)];
  source.Play();
}

void PlayerJoystick::Earn(float gain) {
  SafePrefs::SetFloat(keys::EarningsPerGame, SafePrefs::GetFloat(keys::EarningsPerGame, 0.0f) + gain);
  controller().UpdateCounter();
}

// A scene with fewer clips plays no sound rather than failing the encounter.
void PlayerJoystick::PlayClipOnce(size_t index) {
  if (index < clips.size()) audio().PlayOneShot(clips[index]);
}

void PlayerJoystick::Vibrate() {
  if (tg::Haptics* haptics = engine().services().haptics) haptics->PlaySuccess();
}

ButtonsScripts& PlayerJoystick::controller() const {
  return Required(TAGALONG_REQUIRED(CanvasScript).GetComponent<ButtonsScripts>(), "ButtonsScripts of CanvasScript");
}

tg::AudioSource& PlayerJoystick::audio() const {
  return Required(gameObject().GetComponent<tg::AudioSource>(), "audio source of the avatar");
}

}  // namespace tagalong
