#pragma once
// A headless engine with a physics world and the city built into its scene.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "scene/city/city_builder.h"

namespace tagalong::citytest {

inline constexpr float kDt = 1.0f / 30.0f;

inline tg::GameObject& Child(const tg::GameObject& o, size_t index) {
  return o.transform().GetChild(index).gameObject();
}

class CityFixture : public ::testing::Test {
 protected:
  explicit CityFixture(uint64_t seed = kCitySeed) {
    engine.scenes().Register("City", [this, seed](tg::Scene& s) { city = BuildCity(s, seed); });
    engine.scenes().Load("City");
    engine.RunFrame(kDt);  // the load happens at the end of the frame
  }

  tg::Scene& scene() { return *engine.scene(); }
  void Frames(int n, float dt = kDt) { engine.RunFrames(n, dt); }

  tg::Engine engine{tg::Services{}};
  tg::PhysicsWorld physics{engine};
  CityObjects city;
};

}  // namespace tagalong::citytest
