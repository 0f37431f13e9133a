#pragma once
// A headless engine with a small flat city: a 40 x 40 m ground walked on a navigation mesh, one
// 4 x 4 m building standing in it, a Bullet collision world, and an in-memory preference store.
// Tests describe their scene in build; statics of the game start fresh for every test.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "menu/buttons_scripts.h"
#include "platform/core/engine.h"
#include "platform/nav/nav_crowd.h"
#include "platform/nav/nav_mesh_cache.h"
#include "platform/nav/nav_world.h"
#include "platform/physics/physics.h"
#include "platform/services/memory_prefs_storage.h"
#include "world/avatar/player_joystick.h"

namespace tagalong::world_test {

inline constexpr float kGroundHalf = 20.0f;
inline const tg::Vec3 kBuildingCenter{10.0f, 0.0f, 0.0f};
inline constexpr float kBuildingHalf = 2.0f;

inline tg::NavGeometry FlatCity() {
  tg::NavGeometry g;
  g.AddGroundQuad(tg::Vec3(0.0f), tg::Vec2(2 * kGroundHalf));
  g.AddBox(kBuildingCenter + tg::Vec3(0.0f, 3.0f, 0.0f), tg::Vec3(2 * kBuildingHalf, 6.0f, 2 * kBuildingHalf));
  return g;
}

class WorldFixture : public ::testing::Test {
 protected:
  static constexpr const char* kScene = "WorldTest";

  WorldFixture() {
    engine.SetModule<tg::NavWorld>(&nav);
    nav.SetMesh(tg::NavMeshCache::Process().GetOrBuild("world-test-flat-city", FlatCity, {}));
    engine.scenes().Register(kScene, [this](tg::Scene& s) {
      if (build) build(s);
    });
  }
  void SetUp() override { ResetStatics(); }
  void TearDown() override { ResetStatics(); }
  static void ResetStatics() {
    ButtonsScripts::ResetStatics();
    PlayerJoystick::ResetStatics();
  }

  // Loads (or reloads) the scene and runs the frame in which its behaviours start. No game runs
  // yet: a reload comes after the end of a game, as in the game.
  void Load() {
    ButtonsScripts::StartGame = false;
    engine.scenes().Load(kScene);
    engine.RunFrame(kStartDt);  // the load lands at the end of this frame
    engine.RunFrame(kStartDt);  // Start
  }
  void Frames(int n, float dt) { engine.RunFrames(n, dt); }

  static constexpr float kStartDt = 0.01f;

  tg::MemoryPrefsStorage storage;
  tg::NavWorld nav;  // outlives the engine's scenes
  tg::Engine engine{tg::Services{&storage}, 7};
  tg::PhysicsWorld physics{engine};
  tg::NavCrowd crowd{engine};
  std::function<void(tg::Scene&)> build;
};

}  // namespace tagalong::world_test
