// Haptics without any rumble device: opening and pulsing are quiet no-ops.
#include "desktop/sdl_haptics.h"

#include <gtest/gtest.h>

namespace tg::test {
namespace {

TEST(SdlHapticsTest, WithoutDevicesOpensAndPulsesQuietly) {
  auto haptics = SdlHaptics::Open();
  ASSERT_NE(haptics, nullptr);
  for (int i = 0; i < 3; ++i) haptics->PlaySuccess();
  // A second one alongside, then both gone: subsystem counts stay balanced.
  auto other = SdlHaptics::Open();
  other->PlaySuccess();
  other.reset();
  haptics->PlaySuccess();
}

}  // namespace
}  // namespace tg::test
