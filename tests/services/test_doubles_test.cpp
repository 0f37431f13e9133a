/*
 * Checks that the ads double holds initialization callbacks until the test completes them, then
 * runs each one once.
 */
#include <gtest/gtest.h>

#include "platform/services/recording_ads_sdk.h"

namespace {

TEST(RecordingAdsSdk, CallbacksRunOnceWhenTheTestCompletesInitialization) {
  tg::RecordingAdsSdk ads;
  int ready = 0;
  ads.Initialize([&] { ++ready; });
  ads.Initialize([&] {
    ++ready;
    ads.Initialize([&] { ready += 10; });  // started from a callback: waits for the next completion
  });
  ads.Initialize(nullptr);
  // The null callback counts as a call too.
  EXPECT_EQ(ads.initializeCalls(), 3);
  EXPECT_EQ(ready, 0);

  ads.CompleteInitialization();
  EXPECT_EQ(ready, 2);
  EXPECT_EQ(ads.initializeCalls(), 4);
  EXPECT_EQ(ads.waiting(), 1u);
  ads.CompleteInitialization();
  // Nothing is waiting now, so ready stays at 2 + 10 = 12; a repeated callback would raise it.
  ads.CompleteInitialization();
  EXPECT_EQ(ready, 12);
}

}  // namespace
