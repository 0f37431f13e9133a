#pragma once
// A scene fixture with fingers and a mouse that reach the scene through the desktop's own input code
// as SDL events.
#include <memory>

#include "menu/ads_scene_fixture.h"
#include "menu/startup_fixture.h"
#include "support/ui_events.h"

namespace tagalong::testing {

template <class Base>
class WithPointers : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    pointers = std::make_unique<Pointers>(*this->engine);
  }
  void TearDown() override {
    pointers.reset();
    Base::TearDown();
  }

  std::unique_ptr<Pointers> pointers;
};

// The real scene with the ads double.
using PointerSceneFixture = WithPointers<AdsSceneFixture>;

}  // namespace tagalong::testing
