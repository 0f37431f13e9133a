#include "world/crowd/wanderer.h"

#include "menu/scene_refs.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/nav/nav_agent.h"
#include "world/crowd/follow.h"

namespace tagalong {
namespace {

// Closer than this the goal counts as reached; after this long there the wanderer moves on.
constexpr float kArrivalDistance = 2.0f;
constexpr float kHoldSeconds = 7.5f;

}  // namespace

int32_t DrawGoalIndex(tg::Random& random, int32_t n) {
  const int32_t r = random.RandomInt(0, n);
  return random.RandomInt(0, r);
}

WanderStep NextWanderStep(float remainingDistance, float dt, bool& LetsGetNewPath, float& timer) {
  WanderStep step;
  if (remainingDistance < kArrivalDistance) {
    step.hold = true;
    timer += dt;
    if (timer >= kHoldSeconds && LetsGetNewPath) {
      step.drawGoal = true;
      LetsGetNewPath = false;
    }
  } else {
    timer = 0.0f;
    LetsGetNewPath = true;
  }
  return step;
}

void Wanderer::StartWandering() {
  agent = gameObject().GetComponent<tg::NavMeshAgent>();
  animator_ = gameObject().GetComponent<tg::Animator>();
  GoToDrawnGoal();
}

void Wanderer::Wander() {
  tg::NavMeshAgent& a = Required(agent, "navigation agent of a wanderer");
  ShowMovement();
  const WanderStep step = NextWanderStep(a.remainingDistance(), engine().time().deltaTime, LetsGetNewPath, timer);
  // Held every frame near the goal, or the crowd would keep nudging it about.
  if (step.hold) a.SetVelocity(tg::Vec3(0.0f));
  if (step.drawGoal) GoToDrawnGoal();
}

void Wanderer::ShowMovement() { ShowAgentMovement(animator(), Required(agent, "navigation agent of a wanderer")); }

tg::Animator& Wanderer::animator() const { return Required(animator_, "animator of a wanderer"); }

// No goals, no destination: the pedestrian stays where the scene put it.
void Wanderer::GoToDrawnGoal() {
  if (Goals.empty()) return;
  const int32_t index = DrawGoalIndex(engine().random(), static_cast<int32_t>(Goals.size()));
  tg::Transform* goal = Goals[static_cast<size_t>(index)];
  if (goal) Required(agent, "navigation agent of a wanderer").SetDestination(goal->position());
}

}  // namespace tagalong
