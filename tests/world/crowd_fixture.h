/*
 * Builds pedestrians, goals and avatars inside a test's scene and gives short ways to read their
 * state afterwards. Person lays down the parts that followers and bonuses share, then MakeFollower
 * and MakeBonus add the tag, the script and its goals. The makers return the script component, and
 * AnimatorOf, AgentOf and ChildOf start from it to reach the rest of the same person.
 */
#pragma once
// The small flat city with pedestrians as the city has them: a navigation agent, an animator with
// "Movement" and "MeetingZorvan", and for a follower the children body (renderer), legs and
// marker (hidden). Avatars carry PlayerJoystick only; tests set their direction and position.
#include <string>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/nav/nav_agent.h"
#include "platform/render/render.h"
#include "world/companions/kresh_bonus_script.h"
#include "world/crowd/bonus_pedestrians.h"
#include "world/crowd/followers.h"
#include "world/world_fixture.h"

namespace tagalong::world_test {

class CrowdFixture : public WorldFixture {
 protected:
  static tg::Animator& Animated(tg::GameObject& o) {
    auto& a = o.AddComponent<tg::Animator>();
    a.DeclareBool("Movement");
    a.DeclareBool("MeetingZorvan");
    return a;
  }
  static tg::NavMeshAgent& Agent(tg::GameObject& o) {
    auto& agent = o.AddComponent<tg::NavMeshAgent>();
    agent.speed = 1.5f;
    agent.acceleration = 4.0f;
    return agent;
  }
  // The order in which the children are created is part of the contract, because ChildOf finds
  // them by index: 0 is the body, 1 the legs, 2 the marker.
  tg::GameObject& Person(tg::Scene& s, const std::string& name, const tg::Vec3& at) {
    tg::GameObject& o = s.CreateObject(name);
    o.transform().localPosition = at;
    Animated(o);
    Agent(o);
    s.CreateObject("Body", &o).AddComponent<tg::MeshRenderer>().material = walking;
    s.CreateObject("Legs", &o);
    s.CreateObject("Marker", &o).SetActive(false);
    return o;
  }
  // The body starts in the walking material while the script holds the joined one, so a test can
  // tell from the renderer whether the script has swapped them.
  Followers& MakeFollower(tg::Scene& s, const tg::Vec3& at, std::vector<tg::Vec3> goals = {}) {
    tg::GameObject& o = Person(s, "Follower", at);
    o.tag = "Follower";
    auto& f = o.AddComponent<Followers>();
    f.Goals = Goals(s, goals);
    f.mat = joined;
    return f;
  }
  Bonuses& MakeBonus(tg::Scene& s, const tg::Vec3& at, std::vector<tg::Vec3> goals = {}) {
    tg::GameObject& o = Person(s, "Rector", at);
    o.tag = "Rector";
    auto& b = o.AddComponent<Bonuses>();
    b.Goals = Goals(s, goals);
    return b;
  }
  PlayerJoystick& MakeAvatar(tg::Scene& s, const tg::Vec3& at) {
    tg::GameObject& o = s.CreateObject("Avatar");
    o.tag = "Player";
    o.transform().localPosition = at;
    return o.AddComponent<PlayerJoystick>();
  }
  // Keeps the order of the points, so goal i stands at points[i]; an empty list gives no goals.
  static std::vector<tg::Transform*> Goals(tg::Scene& s, const std::vector<tg::Vec3>& points) {
    std::vector<tg::Transform*> out;
    for (const tg::Vec3& p : points) {
      tg::GameObject& g = s.CreateObject("Goal");
      g.transform().localPosition = p;
      out.push_back(&g.transform());
    }
    return out;
  }

  // Dereferences the lookup unchecked, as AgentOf does, so pass a component of a person;
  // MakeAvatar adds neither an animator nor an agent.
  static tg::Animator& AnimatorOf(const tg::Component& c) { return *c.gameObject().GetComponent<tg::Animator>(); }
  static tg::NavMeshAgent& AgentOf(const tg::Component& c) { return *c.gameObject().GetComponent<tg::NavMeshAgent>(); }
  static tg::GameObject& ChildOf(const tg::Component& c, size_t i) { return c.transform().GetChild(i).gameObject(); }
  // Distance on the ground, ignoring height: from (0, 0, 0) to (3, 9, 4) it is 5.
  static float Flat(const tg::Vec3& a, const tg::Vec3& b) {
    return glm::distance(tg::Vec2(a.x, a.z), tg::Vec2(b.x, b.z));
  }

  tg::MaterialRef walking = std::make_shared<const tg::Material>(tg::Material{"walking"});
  tg::MaterialRef joined = std::make_shared<const tg::Material>(tg::Material{"joined"});
};

}  // namespace tagalong::world_test
