#pragma once
// The real city headless, a collect or grow game started from the menu, and the pedestrians put
// where a test of a bot that steers by the stick wants them.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "menu/startup_fixture.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/collider.h"
#include "platform/ui/joystick.h"
#include "world/avatar/player_joystick.h"

namespace tagalong::testing {

// Notes every pedestrian the avatar's trigger meets.
class Touches : public tg::Behaviour {
 public:
  void OnTriggerEnter(tg::Collider& other) override {
    tg::GameObject& o = other.gameObject();
    if (o.CompareTag("Follower") || o.CompareTag("Rector") || o.CompareTag("Master")) met.insert(o.name());
  }
  std::set<std::string> met;
};

class PilotFixture : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    PlayerJoystick::ResetStatics();
  }
  void TearDown() override {
    PlayerJoystick::ResetStatics();
    MenuFixture::TearDown();
  }

  // Picks the mode and runs the countdown until the game runs.
  void StartGame(int mode) {
    ASSERT_TRUE(PressButton(*engine, "PlayButton"));
    engine->RunFrames(2, kDt);
    ASSERT_TRUE(PressButton(*engine, mode == 1 ? "FirstModeButton" : "SecondModeButton"));
    ASSERT_GT(engine->RunUntil([] { return ButtonsScripts::StartGame; }, kDt, 600), 0);
    avatar = c().zorvan.at(static_cast<size_t>(SafePrefs::GetInt(keys::SelectedZorvan, 0)));
    touches = &avatar->AddComponent<Touches>();
  }
  tg::FixedJoystick& Stick() { return *c().Joystick->GetComponent<tg::FixedJoystick>(); }
  tg::Vec3 AvatarAt() const { return avatar->transform().position(); }

  // Leaves only the given followers in the city, standing where they are put (an agent joins the
  // crowd again where its object is when it comes back).
  void KeepOnly(const std::vector<std::pair<int, tg::Vec3>>& followers) {
    for (const auto& o : engine->scene()->objects())
      if (o->CompareTag("Follower")) o->SetActive(false);
    for (const auto& [index, at] : followers) {
      tg::GameObject& f = Obj(("Follower_" + std::to_string(index)).c_str());
      f.transform().SetPosition(at);
      f.SetActive(true);
      if (auto* agent = f.GetComponent<tg::NavMeshAgent>()) agent->speed = 0.0f;
    }
  }

  tg::GameObject* avatar = nullptr;
  Touches* touches = nullptr;
};

}  // namespace tagalong::testing
