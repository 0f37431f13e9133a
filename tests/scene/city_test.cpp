#include "scene/city/city_builder.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"

namespace tagalong {
namespace {

TEST(CityTest, Builds) {
  tg::Engine engine({});
  engine.scenes().Register("City", [](tg::Scene& s) { BuildCity(s, kCitySeed); });
  engine.scenes().Load("City");
  engine.RunFrame(0.1f);
  ASSERT_NE(engine.scene(), nullptr);
  EXPECT_GT(engine.scene()->objects().size(), 100u);
}

}  // namespace
}  // namespace tagalong
