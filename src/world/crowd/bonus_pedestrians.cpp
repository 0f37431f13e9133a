#include "world/crowd/bonus_pedestrians.h"

namespace tagalong {
namespace {

constexpr size_t kEffectChild = 0;  // shown on the meeting
constexpr size_t kFigureChildren[] = {1, 2};

}  // namespace

void Bonuses::Start() { StartWandering(); }

void Bonuses::Update() { Wander(); }

void Bonuses::Meeting() {
  transform().GetChild(kEffectChild).gameObject().SetActive(true);
  StartRoutine(GoDisable());
}

// The effect plays on a moment alone, then the pedestrian goes.
tg::Routine Bonuses::GoDisable() {
  co_await tg::WaitForSeconds{0.25};
  for (size_t child : kFigureChildren) transform().GetChild(child).gameObject().SetActive(false);
  co_await tg::WaitForSeconds{3.0};
  gameObject().SetActive(false);
}

}  // namespace tagalong
