/*
 * Assembles the city's people as trees of scene objects and moves them by formula instead of
 * recorded animation. A maker creates the root and its parts, and AddLimbs hangs the limbs and
 * fills a Rig with pointers to the moving transforms. A copy of that Rig goes into a pose function
 * or clip track, so it must be complete by then. While the character runs, that function turns
 * bool parameters or clip time into a stride phase, and PoseRig writes the resulting angles and
 * heights to the transforms.
 */
#include "scene/city/city_characters.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/animator.h"
#include "platform/anim/clip_player.h"
#include "platform/audio/audio.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/render.h"
#include "scene/city/city_layout.h"
#include "scene/city/city_meshes.h"

namespace tagalong::city {
namespace {

using tg::GameObject;
using tg::Vec3;
using tg::Vec4;

constexpr float kTau = 6.28318530718f;
// Characters face +z, so turning about x swings limbs fore and aft. A positive angle tips the
// upright body forwards but carries a hanging limb backwards.
const Vec3 kPitchAxis{1.0f, 0.0f, 0.0f};

// The moving parts of a character.
struct Rig {
  // Borrowed pointers into the scene's objects, which must outlive any pose holding the rig. Index
  // 0 is the limb at +x, index 1 the one at -x. PoseRig uses them without a null check.
  tg::Transform* body = nullptr;
  tg::Transform* legs[2]{};
  tg::Transform* arms[2]{};
  float bodyRest = 0.0f;  // body's resting height
};

// How a rig moves: stride rate and size, bounce, lean; all scaled by how far it is into the gait.
struct Gait {
  // One stride is a full cycle of the sine, in which each leg goes forwards and back once.
  float cadence = 1.7f;  // strides per second
  float swing = 0.6f;    // leg swing, radians
  float bob = 0.05f;     // body bounce, metres
  float lean = 0.0f;     // forward lean when moving, radians
};

// moving: 0 standing .. 1 in full stride; phase: stride angle; cheer raises the arms (joined, standing).
void PoseRig(const Rig& rig, const Gait& gait, float moving, float phase, float idleTime, bool cheer) {
  const float s = std::sin(phase);
  const float leg = s * gait.swing * moving;
  rig.legs[0]->localRotation = glm::angleAxis(leg, kPitchAxis);
  rig.legs[1]->localRotation = glm::angleAxis(-leg, kPitchAxis);
  // Each arm swings against the leg on its own side, at 80% of that leg's angle.
  float arm = -leg * 0.8f;
  if (cheer) arm = 0.0f;
  for (int k = 0; k < 2; ++k) {
    const float sign = k == 0 ? 1.0f : -1.0f;
    // Cheering holds the arms near -2.7 radians, almost straight up and slightly forward, and
    // waves them 0.25 either way. The 1.5 offset keeps the two arms out of step.
    const float wave = cheer ? -2.7f + 0.25f * std::sin(idleTime * 9.0f + static_cast<float>(k) * 1.5f) : sign * arm;
    rig.arms[k]->localRotation = glm::angleAxis(wave, kPitchAxis);
  }
  // The body is highest when the legs pass each other (phase 0) and lowest when they are furthest
  // apart, so it bounces twice per stride.
  const float bounce = std::abs(std::cos(phase)) * gait.bob * moving;
  // Breathing fades out as the gait fades in: 1.2 cm at rest, 0.6 cm at half gait, none in full
  // stride.
  const float breathe = std::sin(idleTime * 2.2f) * 0.012f * (1.0f - moving);
  // Set from the resting height each time rather than added to the current one, so the body cannot
  // drift.
  rig.body->localPosition.y = rig.bodyRest + bounce + breathe;
  rig.body->localRotation = glm::angleAxis(gait.lean * moving, kPitchAxis);
}

const Gait kRun{2.4f, 0.95f, 0.08f, 0.15f};

// Animator pose for a walker: `param` says whether it moves; `joined` (may be empty) makes it cheer
// while it stands and run, as the avatar does, while it moves.
tg::Animator::Pose WalkerPose(Rig rig, Gait walk, std::string param, std::string joined) {
  // The blend and the phase live inside the returned function, which is why it is mutable. Each
  // character needs a pose of its own, or they would share one stride.
  return
      [rig, walk, param = std::move(param), joined = std::move(joined), moving = 0.0f, phase = 0.0f,
       paramAt = tg::Animator::kNoParameter, joinedAt = tg::Animator::kNoParameter](tg::Animator& a, float dt) mutable {
        // Looked up by name only until found: this runs every frame for every character.
        if (paramAt == tg::Animator::kNoParameter) paramAt = a.ParameterIndex(param);
        // Without a joined name the index stays kNoParameter, and such walkers rely on GetBool
        // reading that as false.
        if (joinedAt == tg::Animator::kNoParameter && !joined.empty()) joinedAt = a.ParameterIndex(joined);
        const bool isMoving = a.GetBool(paramAt);
        const bool isJoined = a.GetBool(joinedAt);
        const Gait& gait = isJoined ? kRun : walk;
        const float target = isMoving ? 1.0f : 0.0f;
        // The gait blends in or out at 6 per second, so a full change takes a sixth of a second:
        // at 60 frames a second, 0.1 per frame over ten frames. dt must not be negative, since
        // std::clamp needs its lower bound to be no greater than the upper.
        moving += std::clamp(target - moving, -dt * 6.0f, dt * 6.0f);
        // The phase is accumulated, not computed from the total time, so switching between walk
        // and run changes the pace without a jump in the legs. It advances while standing too,
        // where moving at 0 hides it. Wrapping at a full turn keeps the float precise.
        phase = std::fmod(phase + dt * gait.cadence * kTau, kTau);
        PoseRig(rig, gait, moving, phase, a.time(), isJoined && !isMoving);
      };
}

tg::MeshRenderer& Render(GameObject& o, const tg::MeshRef& mesh, const tg::MaterialRef& material,
                         const Vec4& tint = Vec4(1.0f)) {
  auto& r = o.AddComponent<tg::MeshRenderer>();
  r.mesh = mesh;
  r.material = material;
  r.tint = tint;
  return r;
}

GameObject& Child(tg::Scene& scene, GameObject& parent, const char* name, const Vec3& at) {
  GameObject& o = scene.CreateObject(name, &parent);
  o.transform().localPosition = at;
  return o;
}

// A limb hanging from its pivot, length and thickness by scale.
tg::Transform* Limb(tg::Scene& scene, GameObject& parent, const char* name, const Vec3& at, float length,
                    float thickness, const Vec4& tint) {
  GameObject& o = Child(scene, parent, name, at);
  // Poses write only a limb's rotation, so this scale survives every frame.
  o.transform().localScale = Vec3(thickness, length, thickness);
  Render(o, Meshes().limb, Meshes().characters, tint);
  return &o.transform();
}

// Arms on the body (they bounce with it) and the legs container; the body and legs are the caller's.
void AddLimbs(tg::Scene& scene, GameObject& body, GameObject& legs, Rig& rig, const Outfit& outfit, float width = 1.0f,
              float legScale = 1.0f) {
  // Width spreads shoulders and hips but does not thicken the limbs. The outfit's skin is not read
  // here; a head is coloured separately.
  const float shoulder = 0.29f * width;
  // Sleeves a shade darker than the shirt, so that the arms read against the body.
  const Vec4 sleeve(Vec3(outfit.shirt) * 0.78f, 1.0f);
  rig.arms[0] = Limb(scene, body, "ArmL", Vec3(shoulder, kShoulderHeight, 0), 0.6f, 0.13f, sleeve);
  rig.arms[1] = Limb(scene, body, "ArmR", Vec3(-shoulder, kShoulderHeight, 0), 0.6f, 0.13f, sleeve);
  // Hip height is also the leg length, so the feet reach y = 0 at any leg scale. The legs hang
  // from their own container, not from the body, so that its bounce does not lift the feet.
  const float hip = kHipHeight * legScale;
  legs.transform().localPosition = Vec3(0, hip, 0);
  rig.legs[0] = Limb(scene, legs, "LegL", Vec3(0.12f * width, 0, 0), hip, 0.17f, outfit.trousers);
  rig.legs[1] = Limb(scene, legs, "LegR", Vec3(-0.12f * width, 0, 0), hip, 0.17f, outfit.trousers);
  rig.body = &body.transform();
  // The body mesh is placed for full-length legs and is lowered by what shorter ones lack: a
  // legScale of 0.8 sinks it by a fifth of kHipHeight.
  rig.bodyRest = hip - kHipHeight;
  body.transform().localPosition.y = rig.bodyRest;
}

void Head(tg::Scene& scene, GameObject& body, const Vec4& skin) {
  Render(Child(scene, body, "Head", Vec3(0, kHeadHeight, 0)), Meshes().head, Meshes().characters, skin);
}

// A gem that spins and bobs over a head once shown (its animator only runs while it is).
GameObject& Marker(tg::Scene& scene, GameObject& parent, const char* name, float height, float size, const Vec4& tint) {
  GameObject& m = Child(scene, parent, name, Vec3(0, height, 0));
  m.transform().localScale = Vec3(size);
  Render(m, Meshes().marker, Meshes().glow, tint);
  tg::Transform* t = &m.transform();
  // The base height is captured, so the gem bobs 0.1 either side of it: a marker at 2.2 moves
  // between 2.1 and 2.3.
  m.AddComponent<tg::Animator>().pose = [t, height](tg::Animator& a, float) {
    t->localRotation = glm::angleAxis(a.time() * 3.0f, Vec3(0, 1, 0));
    t->localPosition.y = height + 0.1f * std::sin(a.time() * 5.0f);
  };
  m.SetActive(false);
  return m;
}

// --- avatars -----------------------------------------------------------------------------------

void AddPlatinumCd(tg::Scene& scene, GameObject& avatar) {
  GameObject& cd = Child(scene, avatar, "PlatinumCD", Vec3(0, 2.55f, 0));
  Render(cd, Meshes().platinumCd, Meshes().glow, Vec4(0.92f, 0.95f, 1.0f, 1.0f));
  auto& player = cd.AddComponent<tg::ClipPlayer>();
  tg::Transform* t = &cd.transform();
  tg::ClipPlayer* p = &player;
  // Of the two clips, the one started last poses the disc.
  auto current = [p](const char* name) { return !p->history().empty() && p->history().back() == name; };
  tg::Clip show{"PlatinumCD", 12.0f, /*loop=*/false, {}, {}};
  show.tracks.push_back([t, current](float time) {
    // Both clips write to the same transform, so without this test one still playing would fight
    // the newer one.
    if (!current("PlatinumCD")) return;
    // The disc grows to full size in 0.4 s, being half size at 0.2 s, and then shimmers by 8%
    // until the clip ends.
    const float grow = std::min(time / 0.4f, 1.0f);
    const float shine = 1.0f + 0.08f * std::sin(time * 10.0f);
    t->localScale = Vec3(grow * shine);
    t->localRotation = glm::angleAxis(time * 4.0f, Vec3(0, 1, 0));
    t->localPosition.y = 2.55f + 0.12f * std::sin(time * 3.0f);
  });
  tg::Clip close{"PlatinumCD_Close", 1.0f, /*loop=*/false, {}, {}};
  // Shrinks evenly from full size to nothing over the clip's one second while spinning faster than
  // the show. Height is not written, so the disc closes where the show left it.
  close.tracks.push_back([t, current](float time) {
    if (!current("PlatinumCD_Close")) return;
    t->localScale = Vec3(std::max(1.0f - time, 0.0f));
    t->localRotation = glm::angleAxis(time * 14.0f, Vec3(0, 1, 0));
  });
  player.AddClip(std::move(show));
  player.AddClip(std::move(close));
  cd.SetActive(false);
}

// Shared by the playable avatar and the plain figure. The look indexes the body meshes directly,
// so it must lie between 0 and kLooks - 1.
void AddModel(tg::Scene& scene, GameObject& avatar, int look) {
  const LookStyle& style = Look(look);
  GameObject& model = Child(scene, avatar, "Model", Vec3(0));
  GameObject& body = Child(scene, model, "Body", Vec3(0));
  Render(body, Meshes().avatarBodies[look], Meshes().characters);
  GameObject& legs = Child(scene, model, "Legs", Vec3(0));
  Rig rig;
  AddLimbs(scene, body, legs, rig, Outfit{style.shirt, style.skin, style.trousers}, style.width, style.legScale);

  // All looks but the last are driven by a bool. Their walking gait is already kRun, so they need
  // no joined parameter.
  if (look != kLooks - 1) {
    auto& animator = model.AddComponent<tg::Animator>();
    animator.DeclareBool("RunBool");
    animator.pose = WalkerPose(rig, kRun, "RunBool", "");
    return;
  }
  // The rare look runs on two looping clips instead; the one started last poses the model.
  auto& player = model.AddComponent<tg::ClipPlayer>();
  tg::ClipPlayer* p = &player;
  // The 2.4 repeats kRun's cadence and must change with it. The clip lasts exactly one stride,
  // about 0.417 s, so the phase runs from 0 to a full turn and the loop has no visible seam in the
  // legs.
  constexpr float kStride = 1.0f / 2.4f;
  tg::Clip run{"Wabo_Anim", kStride, /*loop=*/true, {}, {}};
  run.tracks.push_back([rig, p](float time) {
    if (p->history().empty() || p->history().back() != "Wabo_Anim") return;
    PoseRig(rig, kRun, 1.0f, time / kStride * kTau, time, false);
  });
  tg::Clip idle{"Wabo_Idle_Anim", 2.0f, /*loop=*/true, {}, {}};
  idle.tracks.push_back([rig, p](float time) {
    if (p->history().empty() || p->history().back() != "Wabo_Idle_Anim") return;
    // Has to come before the sway, because PoseRig also sets the body's rotation and would wipe it
    // out.
    PoseRig(rig, kRun, 0.0f, 0.0f, time, false);
    // A slow royal sway.
    rig.body->localRotation = glm::angleAxis(0.06f * std::sin(time * kTau / 2.0f), Vec3(0, 0, 1));
  });
  player.AddClip(std::move(run));
  player.AddClip(std::move(idle));
}

}  // namespace

GameObject& MakeFollower(tg::Scene& scene, GameObject* parent, std::string name, const Outfit& outfit) {
  GameObject& f = scene.CreateObject(std::move(name), parent);
  f.tag = "Follower";
  auto& box = f.AddComponent<tg::BoxCollider>();
  // At 1.8 high and centred at 0.9, the box stands on the feet at the object's origin.
  box.size = Vec3(0.7f, 1.8f, 0.7f);
  box.center = Vec3(0, 0.9f, 0);

  // Created first so that the body is child 0 of a follower.
  GameObject& body = Child(scene, f, "Body", Vec3(0));
  Render(body, Meshes().pedestrianBody, Meshes().follower, outfit.shirt);
  Head(scene, body, outfit.skin);
  GameObject& legs = Child(scene, f, "Legs", Vec3(0));
  Rig rig;
  AddLimbs(scene, body, legs, rig, outfit);
  Marker(scene, f, "JoinMarker", 2.2f, 1.0f, Vec4(0.4f, 1.0f, 0.5f, 1.0f));

  auto& animator = f.AddComponent<tg::Animator>();
  animator.DeclareBool("Movement");
  animator.DeclareBool("MeetingZorvan");
  // The default Gait is the ordinary walk; once MeetingZorvan is set, the pose changes to kRun.
  // Unlike bonus pedestrians, companions and avatars, a follower is returned active.
  animator.pose = WalkerPose(rig, Gait{}, "Movement", "MeetingZorvan");
  return f;
}

GameObject& MakeBonusPedestrian(tg::Scene& scene, GameObject* parent, std::string name, BonusKind kind) {
  const bool rector = kind == BonusKind::Rector;
  GameObject& b = scene.CreateObject(std::move(name), parent);
  b.tag = rector ? "Rector" : "Master";
  auto& capsule = b.AddComponent<tg::CapsuleCollider>();
  capsule.radius = 0.4f;
  capsule.height = 1.9f;
  capsule.center = Vec3(0, 0.95f, 0);

  // Here the marker comes before the body, so it is child 0, whereas a follower has its body
  // there.
  Marker(scene, b, "MeetEffect", 2.5f, 1.7f, rector ? Vec4(1.0f, 0.85f, 0.2f, 1.0f) : Vec4(1.0f, 0.45f, 0.1f, 1.0f));
  GameObject& body = Child(scene, b, "Body", Vec3(0));
  Render(body, rector ? Meshes().rectorBody : Meshes().masterBody, Meshes().characters);
  const Outfit outfit = rector ? Outfit{{0.1f, 0.12f, 0.25f, 1}, {0.93f, 0.78f, 0.65f, 1}, {0.1f, 0.1f, 0.12f, 1}}
                               : Outfit{{0.2f, 0.5f, 0.32f, 1}, {0.8f, 0.62f, 0.48f, 1}, {0.35f, 0.3f, 0.25f, 1}};
  Head(scene, body, outfit.skin);
  GameObject& legs = Child(scene, b, "Legs", Vec3(0));
  Rig rig;
  AddLimbs(scene, body, legs, rig, outfit);

  auto& animator = b.AddComponent<tg::Animator>();
  animator.DeclareBool("Movement");
  // A slower, smaller step than a follower's. With no joined parameter named, there is no
  // cheering.
  animator.pose = WalkerPose(rig, Gait{1.5f, 0.5f, 0.04f, 0.0f}, "Movement", "");
  b.SetActive(false);
  return b;
}

GameObject& MakeCompanion(tg::Scene& scene, std::string name, const Vec4& color) {
  GameObject& k = scene.CreateObject(std::move(name));
  GameObject& body = Child(scene, k, "Body", Vec3(0));
  Render(body, Meshes().companionBody, Meshes().characters, color);
  Head(scene, body, Vec4(0.98f, 0.84f, 0.7f, 1.0f));
  GameObject& legs = Child(scene, k, "Legs", Vec3(0));
  Rig rig;
  // Wider and shorter-legged than the others, with trousers at half the brightness of the given
  // colour. The white skin entry has no effect, as the head was tinted above.
  AddLimbs(scene, body, legs, rig, Outfit{color, {1, 1, 1, 1}, color * Vec4(0.5f, 0.5f, 0.5f, 1.0f)}, 1.3f, 0.8f);

  auto& animator = k.AddComponent<tg::Animator>();
  animator.DeclareBool("Movement");
  animator.DeclareBool("MeetingZorvan");
  animator.pose = WalkerPose(rig, Gait{2.0f, 0.7f, 0.07f, 0.05f}, "Movement", "MeetingZorvan");
  k.SetActive(false);
  return k;
}

GameObject& MakeAvatar(tg::Scene& scene, int look, const Vec3& position) {
  GameObject& a = scene.CreateObject(std::string("Zorvan_") + Look(look).name);
  a.tag = "Player";
  a.transform().localPosition = position;
  a.transform().localRotation = tg::LookRotation(Vec3(0, 0, -1));  // facing the menu camera

  // Encounters come in through this trigger; the game switches it on for a game.
  auto& capsule = a.AddComponent<tg::CapsuleCollider>();
  capsule.isTrigger = true;
  capsule.radius = kAvatarTouch;
  capsule.height = 1.8f;
  capsule.center = Vec3(0, 0.9f, 0);
  capsule.enabled = false;
  // The solid bumper cars collide with.
  auto& bumper = a.AddComponent<tg::SphereCollider>();
  // The sphere covers heights 0.45 to 1.35, within the 0 to 1.5 of a car's solid body, so the two
  // meet.
  bumper.radius = 0.45f;
  bumper.center = Vec3(0, 0.9f, 0);
  a.AddComponent<tg::Rigidbody>();
  a.AddComponent<tg::AudioSource>();
  // Each look gets a listener of its own, so all start disabled and the chosen avatar's has to be
  // switched on.
  a.AddComponent<tg::AudioListener>().enabled = false;

  // Creation order fixes the child indexes other code uses: burst 0, disc 1, model 2. Add new
  // children after the model.
  GameObject& burst = Child(scene, a, "SpeedBurst", Vec3(0));
  Render(burst, Meshes().speedBurst, Meshes().glow);
  tg::Transform* flames = &burst.transform();
  burst.AddComponent<tg::Animator>().pose = [flames](tg::Animator& a, float) {  // flicker while shown
    // Two sines of unrelated speed keep the flicker from looking regular. The flames scale between
    // 0.77 and 1.23 in y and z, while x stays fixed.
    const float f = 1.0f + 0.15f * std::sin(a.time() * 31.0f) + 0.08f * std::sin(a.time() * 17.0f);
    flames->localScale = Vec3(1.0f, f, f);
  };
  burst.SetActive(false);
  AddPlatinumCd(scene, a);
  AddModel(scene, a, look);
  a.SetActive(false);
  return a;
}

// Only the model, with no tag, collider, sound or effects, and left active. The model is therefore
// child 0 here, not child 2 as on an avatar.
GameObject& MakeAvatarFigure(tg::Scene& scene, GameObject* parent, int look) {
  GameObject& figure = scene.CreateObject(std::string("Figure_") + Look(look).name, parent);
  AddModel(scene, figure, look);
  return figure;
}

}  // namespace tagalong::city
