// What the game's code relies on in "LowPolyCity_Demo": references, array sizes, child layouts,
// clip names and animator parameters.
#include <string>

#include <gtest/gtest.h>

#include "scene/city/city_layout.h"

#include "menu/startup_fixture.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/render.h"
#include "scene/bindings.h"
#include "world/avatar/player_joystick.h"
#include "world/camera/camera_follow.h"
#include "world/companions/kresh_bonus_script.h"
#include "world/crowd/bonus_pedestrians.h"
#include "world/crowd/followers.h"
#include "world/crowd/location_of_followers.h"
#include "world/traffic/traffic_car.h"

namespace tagalong {
namespace {

// Each test gets its own fixture and so its own loaded scene; the checks read that scene as it
// stands after the load, and no test here starts a game.
class SceneContract : public testing::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    // The load has to come after the base set-up and before any test body, since every helper
    // below reaches into the controller of the loaded scene.
    Load();
  }
  ButtonsScripts& c() { return controller(); }
  // The clips sit on the controller's own object, so the clip names and the clip events are both
  // checked against this one player.
  tg::ClipPlayer& clips() { return *c().gameObject().GetComponent<tg::ClipPlayer>(); }
  // Children are picked by position, not by name, which makes sibling order in the scene part of
  // the contract. The index must be below childCount: callers assert the count first or loop
  // within it.
  static tg::GameObject& ChildOf(tg::GameObject* o, size_t i) { return o->transform().GetChild(i).gameObject(); }
};

TEST_F(SceneContract, EveryControllerReferenceIsSet) {
  // Driven by the list that declares the fields, so that a new one is checked as soon as it exists.
#define CHECK_REF(Type, Name, note) EXPECT_NE(c().Name, nullptr) << #Name ": " note;
// The size is checked with EXPECT and the loop runs over the real size, not the declared count. A
// list that is one short therefore reports the wrong size, still has its remaining entries checked
// for null, and is never read past its end.
#define CHECK_LIST(Type, Name, count, note)                                  \
  EXPECT_EQ(c().Name.size(), static_cast<size_t>(count)) << #Name ": " note; \
  for (size_t i = 0; i < c().Name.size(); ++i) EXPECT_NE(c().Name[i], nullptr) << #Name "[" << i << "]";
  // The list expands once with these two macros: a single reference becomes one null check, a list
  // becomes a size check plus one null check per element. The note given with each field ends up
  // in the failure message.
  TAGALONG_CONTROLLER_REFS(CHECK_REF, CHECK_LIST)
#undef CHECK_REF
#undef CHECK_LIST
  EXPECT_GE(c().ListOfCovers.size(), 4u);
  // The button is looked for on the panel object itself, not on a child of it.
  for (tg::GameObject* p : c().MultiplyAndTimeBoostsPanels) EXPECT_NE(p->GetComponent<tg::Button>(), nullptr);
  EXPECT_NE(c().SecondModeButton->GetComponent<tg::Button>(), nullptr);
  EXPECT_FALSE(c().SecondModeButton->GetComponent<tg::Button>()->interactable) << "locked until four looks";
  EXPECT_NE(c().Joystick->GetComponent<tg::FixedJoystick>(), nullptr);
  // These 16 children are the cells that the crowd test later walks, expecting an Image on each.
  EXPECT_EQ(c().Kresh1Bonus->transform().childCount(), 16u);
}

// A card that is not owned has child 0 active and the later ones hidden. Performance cards need
// three such children and bonus cards two, in that order.
TEST_F(SceneContract, CardsStartNotOwnedWithTheirChildren) {
  for (tg::GameObject* card : c().ShopOfPerformancesButtons) {
    ASSERT_GE(card->transform().childCount(), 3u) << card->name();
    EXPECT_TRUE(ChildOf(card, 0).activeSelf()) << card->name();
    EXPECT_FALSE(ChildOf(card, 1).activeSelf()) << card->name();
    EXPECT_FALSE(ChildOf(card, 2).activeSelf()) << card->name();
  }
  for (tg::GameObject* card : c().ShopOfBonusesButtons) {
    ASSERT_GE(card->transform().childCount(), 2u) << card->name();
    EXPECT_TRUE(ChildOf(card, 0).activeSelf()) << card->name();
    EXPECT_FALSE(ChildOf(card, 1).activeSelf()) << card->name();
  }
  // The rare card's frame: images on itself and on children 0 and 1, a child 3, and two children under 1.
  tg::Transform* frameT = c().ShopOfPerformancesButtons[7]->transform().parent();
  // The frame is reached upwards, as the parent of card 7. A card without a parent gives null
  // here, so the assertion below fails cleanly instead of the test dereferencing nothing.
  tg::GameObject* frame = frameT ? &frameT->gameObject() : nullptr;
  ASSERT_NE(frame, nullptr);
  // Four children are required because the highest one used is child 3; the count also covers the
  // lookups of children 0 and 1 below.
  ASSERT_GE(frame->transform().childCount(), 4u);
  EXPECT_NE(frame->GetComponent<tg::Image>(), nullptr);
  EXPECT_NE(ChildOf(frame, 0).GetComponent<tg::Image>(), nullptr);
  EXPECT_NE(ChildOf(frame, 1).GetComponent<tg::Image>(), nullptr);
  EXPECT_GE(ChildOf(frame, 1).transform().childCount(), 2u);
  // Every object the shop refresh only ever shows starts hidden.
  for (tg::GameObject* o : {c().SulkaBonusObj, c().ZemblaxoBonusObj, c().Kresh1obj, c().Kresh2obj, c().Kresh1Bonus})
    EXPECT_FALSE(o->activeSelf()) << o->name();
  for (tg::GameObject* o : c().RectorsBonus) EXPECT_FALSE(o->activeSelf());
  for (tg::GameObject* o : c().MastersBonus) EXPECT_FALSE(o->activeSelf());
  // Every avatar is hidden after the load, the first included, so none of them can be counted on
  // to be active before the game shows one.
  for (tg::GameObject* o : c().zorvan) EXPECT_FALSE(o->activeSelf());
}

TEST_F(SceneContract, WorldObjectsCarryWhatTheGameUses) {
  auto* follow = c().Cam->GetComponent<CameraFollow>();
  ASSERT_NE(follow, nullptr);
  EXPECT_NE(follow->RayStart, nullptr);
  EXPECT_TRUE(follow->Invisible && follow->StandartMaterial);
  EXPECT_NE(c().Cam->GetComponent<tg::AudioSource>(), nullptr);
  // The camera has a listener and a source of its own in addition to those on each avatar, whose
  // objects are hidden at load.
  EXPECT_NE(c().Cam->GetComponent<tg::AudioListener>(), nullptr);
  for (size_t look = 0; look < c().zorvan.size(); ++look) {
    tg::GameObject* avatar = c().zorvan[look];
    SCOPED_TRACE(avatar->name());
    // The camera's targets and the avatars are parallel lists indexed by look. Reordering or
    // shortening one without the other would make the camera follow the wrong avatar.
    EXPECT_EQ(follow->targetObject[look], &avatar->transform());
    EXPECT_TRUE(avatar->CompareTag("Player"));
    EXPECT_NE(avatar->GetComponent<tg::CapsuleCollider>(), nullptr);
    EXPECT_NE(avatar->GetComponent<tg::AudioSource>(), nullptr);
    EXPECT_NE(avatar->GetComponent<tg::AudioListener>(), nullptr);
    auto* player = avatar->GetComponent<PlayerJoystick>();
    ASSERT_NE(player, nullptr);
    EXPECT_NE(player->moveJoystick, nullptr);
    EXPECT_EQ(player->CanvasScript, &c().gameObject());
    ASSERT_GE(player->clips.size(), 2u);
    ASSERT_GE(avatar->transform().childCount(), 3u);
    // Child 1 carries the two PlatinumCD clips and child 2 is the model, so inserting a child
    // before them breaks both lookups.
    auto* cd = ChildOf(avatar, 1).GetComponent<tg::ClipPlayer>();
    ASSERT_NE(cd, nullptr);
    EXPECT_TRUE(cd->GetClip("PlatinumCD") && cd->GetClip("PlatinumCD_Close"));
    tg::GameObject& model = ChildOf(avatar, 2);
    // Look 7 is the exception: its model is moved by named clips on a ClipPlayer, while the other
    // looks have an Animator with the RunBool parameter. A new look has to fit one of the two
    // branches.
    if (look == 7) {
      auto* clips = model.GetComponent<tg::ClipPlayer>();
      ASSERT_NE(clips, nullptr);
      EXPECT_TRUE(clips->GetClip("Wabo_Anim") && clips->GetClip("Wabo_Idle_Anim"));
    } else {
      auto* animator = model.GetComponent<tg::Animator>();
      ASSERT_NE(animator, nullptr);
      EXPECT_TRUE(animator->HasParameter("RunBool"));
    }
  }
  // Both counts go by tag, so an object that lost its tag shows up as a wrong total rather than
  // being skipped unseen.
  size_t followers = 0, buildings = 0;
  for (const auto& o : engine->scene()->objects()) {
    if (o->CompareTag("Follower")) {
      ++followers;
      EXPECT_NE(o->GetComponent<tg::BoxCollider>(), nullptr);
    }
    if (o->CompareTag("Building")) {
      ++buildings;
      EXPECT_TRUE(o->GetComponent<tg::BoxCollider>() && o->GetComponent<tg::MeshRenderer>()) << o->name();
    }
  }
  EXPECT_EQ(followers, 103u + city::kCrowd);  // the placed ones and the crowd the scene puts itself
  size_t cars = 0;
  for (const auto& o : engine->scene()->objects())
    if (o->GetComponent<Zemblaxo>()) {
      ++cars;
      EXPECT_NE(o->GetComponent<tg::Animator>(), nullptr) << o->name();
      EXPECT_NE(o->GetComponent<tg::Rigidbody>(), nullptr) << o->name();
    }
  // Without these two lower bounds a scene with no cars or no buildings would pass, because the
  // component checks inside the loops would simply never run.
  EXPECT_GT(cars, 0u);
  EXPECT_GT(buildings, 0u);
  for (tg::GameObject* o : c().RectorsBonus) EXPECT_TRUE(o->CompareTag("Rector"));
  for (tg::GameObject* o : c().MastersBonus) EXPECT_TRUE(o->CompareTag("Master"));
  for (tg::GameObject* o : {c().SulkaBonusObj, c().ZemblaxoBonusObj}) {
    EXPECT_NE(o->GetComponent<tg::Animator>(), nullptr);
    EXPECT_NE(o->GetComponent<tg::AudioSource>(), nullptr);
  }
}

TEST_F(SceneContract, TheCrowdCarriesWhatItsBehavioursUse) {
  // The parameter joins asks for MeetingZorvan on top of Movement: followers and the two Kresh
  // objects need it, the Rector and Master pedestrians do not. A failed ASSERT in here leaves only
  // the lambda, so the calling test carries on with its next check.
  auto walker = [](tg::GameObject& o, bool joins) {
    SCOPED_TRACE(o.name());
    EXPECT_NE(o.GetComponent<tg::NavMeshAgent>(), nullptr);
    auto* animator = o.GetComponent<tg::Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_TRUE(animator->HasParameter("Movement"));
    if (joins) {
      EXPECT_TRUE(animator->HasParameter("MeetingZorvan"));
    }
  };
  // Collects only the followers whose name begins with "Follower_", as rfind from position 0 can
  // match nowhere but at the start. The placement checks further down use this list and so leave
  // out the rest of the crowd.
  std::vector<tg::Transform*> followers;
  for (const auto& o : engine->scene()->objects()) {
    if (!o->CompareTag("Follower")) continue;
    SCOPED_TRACE(o->name());
    walker(*o, true);
    auto* f = o->GetComponent<Followers>();
    ASSERT_NE(f, nullptr);
    EXPECT_GE(f->Goals.size(), 3u) << "room to wander";
    for (tg::Transform* g : f->Goals) EXPECT_NE(g, nullptr);
    EXPECT_TRUE(f->mat);
    ASSERT_GE(o->transform().childCount(), 3u);
    EXPECT_NE(ChildOf(o.get(), 0).GetComponent<tg::MeshRenderer>(), nullptr);
    // Comparing with the follower's own mat shows that the renderer on child 0 still has another
    // material; if the two were equal from the start, a meeting would change nothing visible.
    EXPECT_NE(ChildOf(o.get(), 0).GetComponent<tg::MeshRenderer>()->material, f->mat) << "joined colours only once met";
    EXPECT_FALSE(ChildOf(o.get(), 2).activeSelf());
    // The placement moves the first 103; the rest of the crowd stands where the scene put it.
    if (o->name().rfind("Follower_", 0) == 0) followers.push_back(&o->transform());
  }
  for (const auto* group : {&c().RectorsBonus, &c().MastersBonus})
    for (tg::GameObject* b : *group) {
      SCOPED_TRACE(b->name());
      walker(*b, false);
      ASSERT_NE(b->GetComponent<Bonuses>(), nullptr);
      EXPECT_FALSE(b->GetComponent<Bonuses>()->Goals.empty());
      EXPECT_NE(b->GetComponent<tg::CapsuleCollider>(), nullptr);
      ASSERT_GE(b->transform().childCount(), 3u);
      EXPECT_FALSE(ChildOf(b, 0).activeSelf());
      EXPECT_TRUE(ChildOf(b, 1).activeSelf() && ChildOf(b, 2).activeSelf());
    }
  for (tg::GameObject* k : {c().Kresh1obj, c().Kresh2obj}) {
    SCOPED_TRACE(k->name());
    walker(*k, true);
    auto* kresh = k->GetComponent<KreshBonusScript>();
    ASSERT_NE(kresh, nullptr);
    // The size is asserted before the loop indexes the list. Its order must match the controller's
    // avatars, because both are indexed by look.
    ASSERT_EQ(kresh->ZorvanTransform.size(), 8u);
    for (size_t look = 0; look < 8; ++look) EXPECT_EQ(kresh->ZorvanTransform[look], &c().zorvan[look]->transform());
  }

  // Searched by component, so the object's name and place in the scene do not matter.
  LocationOfFollowers* placement = nullptr;
  for (const auto& o : engine->scene()->objects())
    if (auto* p = o->GetComponent<LocationOfFollowers>()) placement = p;
  ASSERT_NE(placement, nullptr);
  // Placement has run: every follower was moved out of the scene's list, 17 spots are left over,
  // and spots and followers share their parent frame.
  EXPECT_TRUE(placement->ListOfFollowers.empty());
  EXPECT_TRUE(placement->RandomListOfFollowers.empty());
  // With one spot for each of the 103 placed followers, 17 left over means 120 spots in the scene.
  // Adding a follower or a spot shifts this number.
  EXPECT_EQ(placement->RandomListOfLocations.size(), 17u);
  // With the placement's transform as common parent, a local position means the same place for a
  // spot and for a follower.
  for (tg::Transform* spot : placement->RandomListOfLocations) EXPECT_EQ(spot->parent(), &placement->transform());
  for (tg::Transform* f : followers) {
    // The tolerance accepts local heights from 0.344 to 0.444, which leaves room for the small
    // shift made when the agents settle.
    EXPECT_EQ(f->parent(), &placement->transform());
    // Placed at 0.394 over a frame that sits as far below the ground; the agents then stand them on the mesh.
    EXPECT_NEAR(f->localPosition.y, 0.394f, 0.05f) << f->gameObject().name();
  }
  for (size_t i = 0; i < c().Kresh1Bonus->transform().childCount(); ++i)
    EXPECT_NE(ChildOf(c().Kresh1Bonus, i).GetComponent<tg::Image>(), nullptr) << "cell " << i;
}

TEST_F(SceneContract, ControllerClipsExist) {
  // Clips are found by string, so a renamed clip would otherwise surface only when it is played.
  // EXPECT lets one run list every missing name.
  for (const char* name : {"LoadingPanelAnimation",
                           "321",
                           "LuckyWheelSpinButton",
                           "ModePanelOpen",
                           "OpenShop",
                           "OpenPerformances",
                           "OpenBonuses",
                           "OpenUniversalMenuPanel",
                           "UPanimation",
                           "UPanimationSecond",
                           "UPanimationALL",
                           "NotEnoughMoneyAnim",
                           "RareSkinPurchase",
                           "Kresh2Bonus",
                           "LuckyWheel_X2",
                           "LuckyWheel_X3",
                           "LuckyWheel_100Coins",
                           "LuckyWheel_Plus15",
                           "LuckyWheel_Plus30",
                           "KreshBonusAnimation"})
    EXPECT_NE(clips().GetClip(name), nullptr) << name;
}

// Walks both binding tables, so a new row is covered without touching this test. The ASSERTs stop
// at the first missing control or clip, leaving later rows unchecked until it is there.
TEST_F(SceneContract, EveryBindingReachesAnExistingControlOrClip) {
  for (const ButtonBinding& b : ButtonBindings()) {
    tg::GameObject* o = engine->scene()->Find(b.button);
    ASSERT_NE(o, nullptr) << b.button;
    tg::Button* button = o->GetComponent<tg::Button>();
    ASSERT_NE(button, nullptr) << b.button;
    // Only the name of the attached operation is compared; the button is not pressed and the
    // operation does not run.
    EXPECT_EQ(button->onClick.name, b.operation) << b.button;
  }
  for (const ClipEventBinding& e : ClipEventBindings()) {
    const tg::Clip* clip = clips().GetClip(e.clip);
    ASSERT_NE(clip, nullptr) << e.clip;
    // An event may fall exactly on the end of its clip but not after it: a clip of 2 seconds
    // accepts an event at 2.0 and fails one at 2.1, which lies beyond its playing time.
    EXPECT_LE(e.time, clip->length) << e.clip;
  }
}

}  // namespace
}  // namespace tagalong
