#pragma once
// A fresh in-memory platform storage for each test, as the service of an engine that does nothing else.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/services/memory_prefs_storage.h"

namespace tagalong::test {

class BoundPrefs : public ::testing::Test {
 protected:
  tg::MemoryPrefsStorage storage_;
  tg::Engine engine_{tg::Services{&storage_}};
};

}  // namespace tagalong::test
