#pragma once
// The city's meshes and materials, made once per process and shared by every scene load. Few
// distinct (mesh, material) pairs, so that the renderer draws the city and its crowd in a handful of
// instanced draws; colour variety comes from per-vertex colours and per-renderer tints.
#include <cstdint>

#include "platform/render/render.h"
#include "scene/city/city_layout.h"

namespace tagalong::city {

// Character sizes shared by the meshes and the scene objects that pose them.
inline constexpr float kHipHeight = 0.85f;
inline constexpr float kShoulderHeight = 1.36f;
inline constexpr float kHeadHeight = 1.42f;

struct CityMeshes {
  tg::MeshRef buildings[kBuildingKinds];  // unit footprint 1 x 1, unit height, standing on y = 0
  tg::MeshRef pedestrianBody, head, limb, marker;
  tg::MeshRef rectorBody, masterBody, companionBody;
  tg::MeshRef avatarBodies[kLooks];
  tg::MeshRef speedBurst, platinumCd;
  tg::MeshRef avatarRing;  // marks the player's avatar
  tg::MeshRef car;
  tg::MeshRef musicStand, kiosk, speakers;

  tg::MaterialRef ground;
  tg::MaterialRef building, buildingFaded;
  tg::MaterialRef follower, followerJoined;
  tg::MaterialRef characters;  // heads, limbs, bonus people, companions, avatars
  tg::MaterialRef glow;        // unlit effects
  // The player's avatar in those two, drawn over its own crowd round it.
  tg::MaterialRef avatarCharacters, avatarGlow;
  tg::MaterialRef carPaint;
  tg::MaterialRef props;
};

const CityMeshes& Meshes();

// Ground, streets, sidewalks, plaza, fountain, trees and lamps of one layout merged into one static
// mesh; kept per seed.
tg::MeshRef StaticMesh(const CityLayout& layout, uint64_t seed);

// How each look's avatar differs: colours, hat, build.
enum class Hat : uint8_t { Cap, Beanie, BunnyEars, TopHat, Antennae, RobotHead, Wizard, Crown };
struct LookStyle {
  const char* name;
  tg::Vec4 shirt, skin, trousers, hatColor;
  Hat hat;
  float width;     // torso width factor
  float legScale;  // leg length factor
};
const LookStyle& Look(int index);

}  // namespace tagalong::city
