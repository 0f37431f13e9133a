#pragma once
// A fresh in-memory platform storage behind tg::PlayerPrefs for each test.
#include <gtest/gtest.h>

#include "platform/services/memory_prefs_storage.h"

namespace tagalong::test {

class BoundPrefs : public ::testing::Test {
 protected:
  void SetUp() override { tg::PlayerPrefs::Bind(&storage_); }
  void TearDown() override { tg::PlayerPrefs::Bind(nullptr); }

  tg::MemoryPrefsStorage storage_;
};

}  // namespace tagalong::test
