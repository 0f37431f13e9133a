// Colliders that stop taking part, handlers that change the world under delivery, scene reloads.
#include <memory>

#include <gmock/gmock.h>

#include "physics/physics_fixture.h"

namespace tg::physics_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using ContactLifecycle = PhysicsFixture;

// One way to take a collider out of play and bring it back. It receives both colliders, so a case
// can act on either side of the pair or on the mover's parent.
struct Switch {
  const char* name;
  std::function<void(Collider& mover, Collider& still, bool on)> set;
};

TEST_F(ContactLifecycle, LeavingTheWorldForgetsPairsSilentlyAndComingBackEntersAgain) {
  const Switch switches[] = {
      {"mover's collider disabled", [](Collider& m, Collider&, bool on) { m.enabled = on; }},
      {"still collider disabled", [](Collider&, Collider& s, bool on) { s.enabled = on; }},
      {"mover deactivated", [](Collider& m, Collider&, bool on) { m.gameObject().SetActive(on); }},
      {"mover's parent deactivated",
       [](Collider& m, Collider&, bool on) { m.transform().parent()->gameObject().SetActive(on); }},
  };
  int n = 0;
  for (const Switch& sw : switches) {
    SCOPED_TRACE(sw.name);
    // Cases share one scene, so each gets its own spot 10 units further along z: 0, 10, 20, 30.
    const Vec3 base(0, 0, 10.0f * static_cast<float>(n++));
    GameObject& parent = scene().CreateObject("parent");
    Collider& mover = Box("mover", {0, 0, 0}, {true, true});
    mover.transform().SetParent(&parent.transform());
    parent.transform().localPosition = base;
    // Unit boxes whose centres are 0.5 apart overlap by half, so the pair touches on the first
    // step.
    Collider& still = Box("still", base + Vec3(0.5f, 0, 0));
    Step();
    ASSERT_THAT(HeardBy(mover), ElementsAre(Heard{"TriggerEnter", "still"}));

    sw.set(mover, still, false);
    Step();
    EXPECT_EQ(world.touchingPairCount(), 0u);
    // A shift of 3 clears the unit boxes. If the pair were still tracked while switched off, this
    // trip would add an Exit and another Enter to the lists.
    parent.transform().localPosition = base + Vec3(0, 0, -3);  // out and back in while switched off
    Step();
    parent.transform().localPosition = base;
    Step();
    // The lists are cumulative, so a single entry proves that neither an Exit nor a second Enter
    // arrived since the first step.
    EXPECT_THAT(HeardBy(mover), ElementsAre(Heard{"TriggerEnter", "still"}));
    EXPECT_THAT(HeardBy(still), ElementsAre(Heard{"TriggerEnter", "mover"}));

    sw.set(mover, still, true);
    Step();
    EXPECT_THAT(HeardBy(mover), ElementsAre(Heard{"TriggerEnter", "still"}, Heard{"TriggerEnter", "still"}));
    EXPECT_THAT(HeardBy(still), ElementsAre(Heard{"TriggerEnter", "mover"}, Heard{"TriggerEnter", "mover"}));

    parent.SetActive(false);  // out of the way of the next case
    // The still box is not a child of the parent and needs its own switch. Left active, it would
    // stay in the world while later cases run.
    still.gameObject().SetActive(false);
    Step();
  }
}

TEST_F(ContactLifecycle, ADestroyedObjectLeavesWithoutExit) {
  Collider& zone = Box("zone", {0, 0, 0}, {true, false});
  Collider& walker = Box("walker", {0, 0, 0}, {false, true});
  Step();
  // Taken after a step, because colliders join the world during a step and not on creation.
  const size_t objects = world.objectCount();
  scene().Destroy(walker.gameObject());
  Step(2);
  // Only the zone and the world are asked from here on; the walker reference must not be used once
  // its object is destroyed.
  EXPECT_THAT(HeardBy(zone), ElementsAre(Heard{"TriggerEnter", "walker"}));
  EXPECT_EQ(world.touchingPairCount(), 0u);
  EXPECT_EQ(world.objectCount(), objects - 1);
}

// One change made from inside a handler, with the Enters each side should still hear. A disabled
// collider still hears its own Enter, while a deactivated or destroyed object hears none.
struct Mischief {
  const char* name;
  // What the avatar's handler does on meeting a follower.
  std::function<void(PhysicsFixture&, Collider& avatar, Collider& follower)> act;
  size_t avatarHears;    // Enters heard by the avatar, of three
  size_t followerHears;  // Enters heard by the three followers together
};

TEST_F(ContactLifecycle, HandlersMayChangeTheWorldDuringDelivery) {
  const Mischief cases[] = {
      {"disables the follower's collider", [](PhysicsFixture&, Collider&, Collider& f) { f.enabled = false; }, 3, 3},
      {"deactivates the follower", [](PhysicsFixture&, Collider&, Collider& f) { f.gameObject().SetActive(false); }, 3,
       0},
      {"destroys the follower", [](PhysicsFixture& t, Collider&, Collider& f) { t.scene().Destroy(f.gameObject()); }, 3,
       0},
      // The followers' halves of the step were already decided; they still hear the avatar.
      {"deactivates itself", [](PhysicsFixture&, Collider& a, Collider&) { a.gameObject().SetActive(false); }, 1, 3},
      {"destroys itself", [](PhysicsFixture& t, Collider& a, Collider&) { t.scene().Destroy(a.gameObject()); }, 1, 3},
      {"creates a collider",
       [](PhysicsFixture& t, Collider&, Collider&) {
         t.Box("newcomer", {100, 100, 100});
       },
       3, 3},
      {"casts a ray past the follower it disabled",
       [](PhysicsFixture& t, Collider&, Collider& f) {
         f.enabled = false;
         RaycastHit hit;
         // The ray starts 5 above the follower's centre and meets the avatar's top face at y = 2,
         // after 3 units. Triggers count as hits, so a hit is expected even with the follower
         // disabled.
         EXPECT_TRUE(t.world.Raycast(f.transform().position() + Vec3(0, 5, 0), {0, -1, 0}, 10.0f, hit));
         EXPECT_NE(hit.collider, &f);
       },
       3, 3},
  };
  int n = 0;
  for (const Mischief& m : cases) {
    SCOPED_TRACE(m.name);
    journal.clear();
    const Vec3 base(0, 0, 20.0f * static_cast<float>(n++));
    // The avatar spans 4 units, so the 0.5-wide followers at x = -1, 0 and 1 all lie inside it
    // without touching each other. That bounds the step at three Enters per side.
    Collider& avatar = Box("avatar", base, {true, true}, Vec3(4.0f));
    for (int i = 0; i < 3; ++i)
      Box("follower", base + Vec3(static_cast<float>(i) - 1.0f, 0, 0), {false, true}, Vec3(0.5f));
    // The recorder notes a hook before calling react, so the Enter that triggers the change is
    // itself counted. That is why an avatar removing itself still hears 1.
    Rec(avatar).react = [this, &avatar, act = m.act](const std::string& hook, Collider& other) {
      if (hook == "TriggerEnter") act(*this, avatar, other);
    };
    Step();
    // Counted from the fixture's journal, since the avatar's own recorder may have been destroyed.
    // The followers share one name, so their count is a total.
    EXPECT_EQ(JournalCount("avatar"), m.avatarHears);
    EXPECT_EQ(JournalCount("follower"), m.followerHears);
    Step(3);  // nothing further: no Exit from colliders that left the world
    EXPECT_EQ(journal.size(), m.avatarHears + m.followerHears);
    DeactivateAll();
    Step();
  }
}

// Tears the whole scene down from inside its hook, then touches nothing of itself.
struct SceneBreaker : Behaviour {
  // Points at a counter in the test body, which survives the component when the scene is torn
  // down.
  int* heard = nullptr;
  void OnTriggerEnter(Collider&) override {
    ++*heard;
    engine().scenes().Unload();
  }
};

TEST_F(ContactLifecycle, AHandlerThatUnloadsTheSceneEndsDelivery) {
  int heard = 0;
  Collider& avatar = Box("avatar", {0, 0, 0}, {true, true}, Vec3(4.0f));
  avatar.gameObject().AddComponent<SceneBreaker>().heard = &heard;
  for (int i = 0; i < 3; ++i) Box("follower", {static_cast<float>(i) - 1.0f, 0, 0}, {false, true}, Vec3(0.5f));
  Step();
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(engine.scene(), nullptr);
  EXPECT_EQ(world.objectCount(), 0u);
  EXPECT_EQ(world.touchingPairCount(), 0u);
  // One more frame, to check that the engine and the world can run with no scene.
  Step();
}

TEST_F(ContactLifecycle, SceneReloadWhilePairsTouchStartsAfresh) {
  build = [this](Scene&) {
    Box("avatar", {0, 0, 0}, {true, true});
    Box("follower", {0.5f, 0, 0}, {false, true});
    // The zone is 5 wide and encloses both other boxes, so three pairs touch: avatar and follower,
    // avatar and zone, follower and zone.
    Box("zone", {0, 0, 0}, {true, false}, Vec3(5.0f));
  };
  engine.scenes().Load(kScene);
  Step();  // builds the scene at the end of the frame
  Step();
  EXPECT_EQ(world.touchingPairCount(), 3u);

  engine.scenes().Load(kScene);
  Step();  // pairs still touch during this frame's physics; the reload follows
  EXPECT_EQ(world.touchingPairCount(), 0u);
  EXPECT_EQ(world.objectCount(), 0u);  // the new scene's colliders join at the next step
  Step();
  EXPECT_EQ(world.objectCount(), 3u);
  EXPECT_EQ(world.touchingPairCount(), 3u);
  // Looked up afresh, since the reload replaced every object. The new recorder starts empty, so
  // old Enters cannot hide in its list.
  const GameObject* avatar = scene().Find("avatar");
  ASSERT_NE(avatar, nullptr);
  EXPECT_THAT(avatar->GetComponent<Recorder>()->heard,
              ElementsAre(Heard{"TriggerEnter", "follower"}, Heard{"TriggerEnter", "zone"}));
}

TEST_F(ContactLifecycle, AReloadAskedFromAHandlerHappensAfterDelivery) {
  build = [this](Scene&) {
    Collider& avatar = Box("avatar", {0, 0, 0}, {true, true});
    Box("follower", {0.5f, 0, 0}, {false, true});
    Rec(avatar).react = [this](const std::string&, Collider&) { engine.scenes().Load(kScene); };
  };
  engine.scenes().Load(kScene);
  Step(6);  // every step enters, reloads, enters again
  // One load from the fixture's constructor, one at the end of the first step here, then one for
  // each of the five steps whose Enter asks for another: 1 + 1 + 5 = 7.
  EXPECT_EQ(engine.scenes().loadsDone(), 7);
  EXPECT_EQ(world.objectCount(), 0u);
}

// Built without the fixture, whose world lives as long as the test; here the world must be
// destroyed while engine and scene carry on.
TEST(PhysicsWorldLifetime, AReplacedWorldStepsOnceAndForgetsColliders) {
  Engine engine{Services{}};
  engine.scenes().Register("s", [](Scene&) {});
  engine.scenes().Load("s");
  auto first = std::make_unique<PhysicsWorld>(engine);
  // The requested load happens at the end of this frame; before it there is no scene to create
  // objects in.
  engine.RunFrame(kDt);
  GameObject& avatar = engine.scene()->CreateObject("avatar");
  avatar.AddComponent<Rigidbody>();
  avatar.AddComponent<BoxCollider>().isTrigger = true;
  auto& rec = avatar.AddComponent<Recorder>();
  engine.scene()->CreateObject("follower").AddComponent<BoxCollider>();
  engine.RunFrame(kDt);
  ASSERT_EQ(rec.heard.size(), 1u);

  first.reset();
  EXPECT_EQ(engine.module<PhysicsWorld>(), nullptr);
  engine.RunFrame(kDt);  // the dead world's system does nothing

  // Declared after the engine, so it is destroyed before the engine it refers to.
  PhysicsWorld second(engine);
  EXPECT_EQ(engine.module<PhysicsWorld>(), &second);
  engine.RunFrame(kDt);
  EXPECT_EQ(rec.heard.size(), 2u);  // a fresh world, a fresh Enter, and only one
  EXPECT_EQ(second.objectCount(), 2u);
}

}  // namespace
}  // namespace tg::physics_test
