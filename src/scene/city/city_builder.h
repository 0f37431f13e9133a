#pragma once
// The 3D world of the city scene: a procedural low-poly city made from a seed, with its crowd, the
// avatars, the cars and the bonus objects, as plain scene objects. No game behaviour is attached
// here; the scene attaches those to the objects handed back (see "Attachment points" below).
//
// Physics set-up (what makes each contact reach the right hook):
//  - avatar: tag "Player", a Rigidbody, a trigger CapsuleCollider (disabled until a game starts; the
//    encounters arrive through its OnTriggerEnter) and a solid SphereCollider, the bumper, always on,
//    so that a car hears OnCollisionEnter from the avatar;
//  - followers (BoxCollider), rectors and masters (CapsuleCollider): solid, no Rigidbody. Against the
//    avatar's trigger they pair as triggers; against a car's trigger zone as triggers; against a
//    car's solid body as a collision, which a car ignores for pedestrians;
//  - car: a Rigidbody, its first BoxCollider solid (the body), its second a trigger (the zone ahead);
//  - buildings: a solid BoxCollider and the MeshRenderer on the same object, no Rigidbody.
//
// Attachment points:
//  - avatars[look]: PlayerJoystick on the object itself (speed 12, clips, joystick, canvas);
//    child 0 speed burst, child 1 platinum CD (ClipPlayer "PlatinumCD", "PlatinumCD_Close"),
//    child 2 model (Animator "RunBool", or for look 7 ClipPlayer "Wabo_Anim" / "Wabo_Idle_Anim");
//  - followers[i]: Followers and a navigation agent on the object; `mat` = followerJoinedMaterial;
//    `Goals` = wanderGoalObjects (each wanderer starts the list at a goal of its own, since the
//    draw favours the first goals); Animator "Movement" / "MeetingZorvan" on the object;
//  - followerSpots + followers: LocationOfFollowers lists (same parent `pedestrians`);
//  - crowd[i]: as followers[i], but in no placement list;
//  - rectors / masters: Bonuses and a navigation agent; Animator "Movement";
//  - kresh1 / kresh2: KreshBonusScript and a navigation agent; Animator "Movement", "MeetingZorvan";
//  - cars[i]: Zemblaxo on the object; its Animator drives it round carRoutes[i] (the route's
//    progress is the animator's scaled time, so changing Animator::speed brakes the car);
//  - sulkaBonus / zemblaxoBonus: Animator (disabled, enable to start the show) and AudioSource
//    (disabled, looping; give it a clip);
//  - buildingMaterial / buildingFadedMaterial: CameraFollow's StandartMaterial / Invisible.
//
// Object names (for Scene::Find): "Zorvan_Tumo" ... "Zorvan_Rare" (the avatars, by look),
// "Kresh1obj", "Kresh2obj", "SulkaBonusObj", "ZemblaxoBonusObj", "Pedestrians" (spots "Spot_<n>",
// followers "Follower_<n>"), "Crowd" ("Walker_<n>"), "BonusPedestrians" ("Rector_<n>", "Master_<n>"), and "City" (which
// carries the scene's Lighting) with "Ground", "Buildings", "Traffic" and "WanderGoals".
// The "Pedestrians" frame sits 0.394 m below the ground: the follower placement sets that local
// height, so placed followers stand on it. Every character's feet are at its object's origin and
// it faces its local +z.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/scene.h"
#include "platform/nav/nav_geometry.h"
#include "platform/nav/nav_mesh.h"
#include "platform/render/render.h"

namespace tagalong {

inline constexpr uint64_t kCitySeed = 20240611;

struct CityObjects {
  std::vector<tg::GameObject*> buildings;      // tag "Building"; BoxCollider and MeshRenderer on the same object
  tg::MaterialRef buildingMaterial;            // shared by every fadable building
  tg::MaterialRef buildingFadedMaterial;       // its transparent version
  tg::GameObject* pedestrians = nullptr;       // common parent frame of the spots and the followers
  std::vector<tg::GameObject*> followerSpots;  // 120, children of `pedestrians`
  std::vector<tg::GameObject*> followers;      // 103, tag "Follower", BoxCollider, child 0 the body renderer
  std::vector<tg::GameObject*> crowd;  // more followers (tag "Follower"), under "Crowd", placed by the scene alone
  tg::MaterialRef followerMaterial, followerJoinedMaterial;
  std::vector<tg::GameObject*> rectors;  // 5, tag "Rector", CapsuleCollider, hidden
  std::vector<tg::GameObject*> masters;  // 3, tag "Master", CapsuleCollider, hidden
  tg::GameObject* kresh1 = nullptr;
  tg::GameObject* kresh2 = nullptr;      // companions, hidden
  std::vector<tg::GameObject*> avatars;  // 8, by look index, hidden, tag "Player"
  std::vector<tg::GameObject*> cars;
  std::vector<std::vector<tg::Vec3>> carRoutes;  // closed loop of waypoints per car, on the roads
  tg::GameObject* sulkaBonus = nullptr;
  tg::GameObject* zemblaxoBonus = nullptr;         // Animator + AudioSource, hidden
  std::vector<tg::Vec3> wanderGoals;               // points on walkable ground for wandering pedestrians
  std::vector<tg::GameObject*> wanderGoalObjects;  // the same points as empty objects (for `Goals`)
  tg::Vec3 menuAvatarPosition{0.0f};               // where the avatars stand in the menu, on the plaza
  tg::GameObject* staticCity = nullptr;            // ground, streets, trees, lamps and fountain: one renderer
};

CityObjects BuildCity(tg::Scene& scene, uint64_t seed = kCitySeed);

// Walkable ground minus building and prop footprints, for the navigation mesh (built once per
// process by the caller, e.g. through NavMeshCache).
tg::NavGeometry CityNavGeometry(uint64_t seed = kCitySeed);

// The city's navigation mesh with the default settings, built on the first call (about 0.3 s) and
// kept in the process-wide NavMeshCache, so that scene reloads reuse it:
//   nav.SetMesh(CityNavMesh());
std::shared_ptr<const tg::NavMesh> CityNavMesh(uint64_t seed = kCitySeed);

}  // namespace tagalong
