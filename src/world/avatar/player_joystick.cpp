#include "world/avatar/player_joystick.h"

#include "menu/buttons_scripts.h"
#include "menu/scene_refs.h"
#include "persistence/progress_keys.h"
#include "persistence/safe_prefs.h"
#include "platform/anim/animator.h"
#include "platform/anim/clip_player.h"
#include "platform/core/engine.h"
#include "platform/nav/nav_world.h"

namespace tagalong {

namespace {
// How far from the wanted point the mesh may be, and the smallest step worth taking.
constexpr float kMeshSearchRadius = 0.3f;
constexpr float kMinStep = 0.02f;
constexpr float kScaleEasing = 5.0f;
// The one look whose model plays clips instead of driving an animator.
constexpr int32_t kClipLook = 7;
constexpr size_t kModelChild = 2;
}  // namespace

void PlayerJoystick::ResetStatics() {
  GameMode = 1;
  NextScale = 1.0f;
}

void PlayerJoystick::Start() { NextScale = 1.0f; }

void PlayerJoystick::Update() {
  if (!ButtonsScripts::StartGame) return;
  const tg::FixedJoystick& stick = TAGALONG_REQUIRED(moveJoystick);
  hor = stick.Horizontal();
  ver = stick.Vertical();
  // Only the stick's angle counts: any deflection runs at full speed.
  direction = tg::Normalize(tg::Vec3(hor, 0.0f, ver));
  Turn();
  Step();
  if (GameMode == 2) EaseScale();
  Animate();
}

void PlayerJoystick::Turn() {
  tg::Transform& t = transform();
  // The turn limit is per frame, not per second: above pi the avatar faces the stick at once.
  // A released stick (zero direction) leaves the facing alone.
  const tg::Vec3 facing = tg::RotateTowards(t.forward(), direction, speed, 0.0f);
  t.SetRotation(tg::LookRotation(facing));
}

void PlayerJoystick::Step() {
  if (hor == 0.0f && ver == 0.0f) return;
  tg::Transform& t = transform();
  const tg::Vec3 here = t.position();
  const tg::Vec3 wanted = here + (direction * speed) * engine().time().deltaTime;
  tg::NavHit hit;
  // Off the mesh (a wall, the edge of the city): stay this frame.
  if (!tg::Nav::SamplePosition(engine(), wanted, kMeshSearchRadius, hit)) return;
  // The avatar takes the mesh's height too.
  if (glm::distance(here, hit.position) >= kMinStep) t.SetPosition(hit.position);
}

void PlayerJoystick::EaseScale() {
  tg::Transform& t = transform();
  t.localScale = tg::Lerp(t.localScale, tg::Vec3(NextScale), engine().time().deltaTime * kScaleEasing);
}

void PlayerJoystick::Animate() {
  const bool running = hor != 0.0f || ver != 0.0f;
  const int32_t look = SafePrefs::GetInt(keys::SelectedZorvan, 0);
  tg::GameObject& model = transform().GetChild(kModelChild).gameObject();
  if (look == kClipLook) {
    tg::ClipPlayer& player = Required(model.GetComponent<tg::ClipPlayer>(), "clip player of the avatar model");
    // The engine plays clips side by side: switching means ending the other one.
    player.Stop(running ? "Wabo_Idle_Anim" : "Wabo_Anim");
    player.Play(running ? "Wabo_Anim" : "Wabo_Idle_Anim");
  } else {
    Required(model.GetComponent<tg::Animator>(), "animator of the avatar model").SetBool("RunBool", running);
  }
}

}  // namespace tagalong
