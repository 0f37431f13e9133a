/*
 * Runs one frame on a default-built engine and checks that it was counted.
 */
#include <gtest/gtest.h>
#include "platform/core/engine.h"
TEST(Smoke, Builds) { tg::Engine e({}); e.RunFrame(0.1f); EXPECT_EQ(e.time().frameCount, 1u); }
