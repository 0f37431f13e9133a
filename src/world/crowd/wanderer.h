#pragma once
// Wandering between goal points, shared by the followers that have not joined yet and the bonus
// pedestrians: walk to a goal, stand there for a while, walk to the next.
#include <cstdint>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/random.h"

namespace tg {
class Animator;
class NavMeshAgent;
}  // namespace tg

namespace tagalong {

// Index of the next goal among n: a draw below a draw, so low indices are favoured and the last of
// two or more goals never comes up. 0 for n of 0, 1 or 2.
int32_t DrawGoalIndex(tg::Random& random, int32_t n);

// What one frame of wandering asks of the agent.
struct WanderStep {
  bool hold = false;      // near the goal: stand still this frame
  bool drawGoal = false;  // walk on to a newly drawn goal
};
// Advances the hold timer for a frame that sees remainingDistance. A goal is drawn once per arrival:
// LetsGetNewPath is armed again only by a frame that sees the agent 2 or more away from its goal.
WanderStep NextWanderStep(float remainingDistance, float dt, bool& LetsGetNewPath, float& timer);

class Wanderer : public tg::Behaviour {
 public:
  std::vector<tg::Transform*> Goals;  // goal points of the wander
  tg::NavMeshAgent* agent = nullptr;  // the agent on this object, from Start
  bool LetsGetNewPath = true;         // a new goal may be drawn
  float timer = 0.0f;                 // seconds spent near the current goal

 protected:
  // Takes the object's agent and animator and sends the agent to a first goal.
  void StartWandering();
  // One frame of the wander.
  void Wander();
  // "Movement": whether the agent moves over the ground.
  void ShowMovement();
  tg::Animator& animator() const;

 private:
  void GoToDrawnGoal();

  tg::Animator* animator_ = nullptr;
};

}  // namespace tagalong
