#pragma once
// The crowd of the running scene: every NavMeshAgent of the current scene, steered together on the
// mesh of the engine's NavWorld (they keep apart, avoid each other and the mesh's borders). An
// engine module, like the physics world:
//   NavCrowd crowd(engine);   // installs itself and steps in FramePhase::Navigation
//
// Each navigation phase: agents whose object became active join (at the object, snapped to the
// mesh within kSnapDistance), agents whose object went inactive leave, new destinations and
// settings are taken up, the crowd is updated and positions (and facings) are written back to
// the objects. A new mesh on the NavWorld rebuilds the crowd at the next phase: every agent rejoins
// it where its object stands and walks on toward its destination.
//
// Agents beyond the capacity do not join; they try again each phase and get in once room frees.
// In the first phases of a newly loaded scene only crowd_settings::kFirstWaysPerStep agents a
// phase get their first way searched; the others stand, held, until their turn.
#include <memory>

#include "platform/core/math.h"

namespace tg {

class Engine;
class NavMesh;
class NavMeshAgent;

class NavCrowd {
 public:
  // Enough for the city's crowd and a benchmark of 1000 agents, with room for companions.
  static constexpr int kDefaultCapacity = 1100;
  // How far an object may stand (or a destination lie) from the mesh and still be snapped to it.
  static constexpr float kSnapDistance = 3.0f;

  // Installs itself as the engine's NavCrowd module and steps in FramePhase::Navigation. Must not
  // outlive the engine; may go before the scene (its agents then simply leave).
  explicit NavCrowd(Engine& engine, int capacity = kDefaultCapacity);
  NavCrowd(const NavCrowd&) = delete;
  NavCrowd& operator=(const NavCrowd&) = delete;
  ~NavCrowd();

  // One navigation phase of dt seconds on the engine's current scene (what the frame calls).
  void Step(float dt);

  int capacity() const;
  // Agents in the crowd now.
  int agentCount() const;
  // False while the NavWorld has no usable mesh (no agent can join).
  bool hasMesh() const;

  // Engine side: the agent's object went inactive or the agent is going away.
  void Leave(NavMeshAgent& agent);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;

  // What either backend does to an agent as it joins, leaves or moves (nav_crowd_agent.cpp).
  static void Joined(NavMeshAgent& agent, NavCrowd& crowd, int index);
  // Out of the crowd; a destination it had is taken up again when it rejoins.
  static void Dropped(NavMeshAgent& agent);
  // Dropped, and until it rejoins its remaining distance is the straight line.
  static void Left(NavMeshAgent& agent);
  // The velocity it reports: still while it only settles at its destination.
  static Vec3 Reported(const Vec3& velocity);
  // Its object to the crowd's position, turned toward its velocity as its angular speed allows.
  static void Moved(NavMeshAgent& agent, const Vec3& position, float dt);

  // What either backend does as a crowd (nav_crowd_agent.cpp).
  // Installs crowd as the engine's NavCrowd, stepped in FramePhase::Navigation while installed;
  // the handle it gives goes null in Uninstall.
  static std::shared_ptr<NavCrowd*> Install(Engine& engine, NavCrowd& crowd);
  static void Uninstall(Engine& engine, NavCrowd& crowd, NavCrowd*& handle);
  // True when the engine's NavWorld has a mesh other than the one the crowd is on (had); now is then
  // that mesh, null or empty when agents cannot join.
  static bool MeshChanged(const Engine& engine, const NavMesh* had, std::shared_ptr<const NavMesh>& now);
  // An agent as it joins: where on the mesh, and how it walks.
  struct JoinParams {
    Vec3 position{0.0f};
    float radius, height, maxAcceleration, maxSpeed, collisionQueryRange, pathOptimizationRange, separationWeight;
  };
  // False when the agent's object stands too far from the mesh to join.
  static bool JoinsAt(const NavMesh& mesh, const NavMeshAgent& agent, JoinParams& params);
  // An agent's first look of a step, for the crowd w (a backend's Impl, with Join and Leave): it leaves
  // when its object went inactive and joins when it is active. True when it is in the crowd for
  // this step; hadOverride says whether a velocity was set for it since the last step.
  template <class Backend>
  static bool Enrolled(Backend& w, NavCrowd& owner, NavMeshAgent& agent, bool& hadOverride);
};

}  // namespace tg
