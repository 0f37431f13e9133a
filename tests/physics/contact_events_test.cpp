// Which touching pairs report, and how: trigger or collision, enter and exit, both sides.
#include <gmock/gmock.h>

#include "physics/physics_fixture.h"

namespace tg::physics_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using ContactEvents = PhysicsFixture;

// Two unit boxes that meet and part again. In the braces for Body the first flag makes the
// collider a trigger and the second gives its object a rigid body.
struct PairCase {
  const char* name;
  Body mover;
  Body still;
  // Prefix of the expected events: "Trigger" stands for TriggerEnter followed by TriggerExit.
  const char* kind;  // "Trigger", "Collision", or nullptr for silence
};

// The table shows two rules: a pair reports if at least one side has a body, and it reports as a
// trigger if at least one side is a trigger.
TEST_F(ContactEvents, MovingInAndOutReportsOneEnterAndOneExitOnBothSides) {
  const PairCase cases[] = {
      {"trigger with body meets static solid", {true, true}, {false, false}, "Trigger"},
      {"solid with body meets static trigger", {false, true}, {true, false}, "Trigger"},
      {"solid with body meets static solid", {false, true}, {false, false}, "Collision"},
      {"solid static meets solid with body", {false, false}, {false, true}, "Collision"},
      {"two solids with bodies", {false, true}, {false, true}, "Collision"},
      {"two triggers with bodies", {true, true}, {true, true}, "Trigger"},
      {"two static solids", {false, false}, {false, false}, nullptr},
      {"static trigger meets static solid", {true, false}, {false, false}, nullptr},
  };
  int n = 0;
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The boxes of earlier cases stay in the scene, so each case gets its own names and, on the
    // next line, its own place 10 units further along x.
    const std::string moverName = "mover" + std::to_string(n), stillName = "still" + std::to_string(n);
    const Vec3 base(10.0f * static_cast<float>(n++), 0.0f, 0.0f);
    Collider& mover = Box(moverName, base + Vec3(0, 0, -3), c.mover);
    Collider& still = Box(stillName, base, c.still);
    // A first step with the boxes 3 units apart must be silent, so the enter below can come just
    // from the move.
    Step();
    EXPECT_THAT(HeardBy(mover), IsEmpty());

    mover.transform().localPosition = base + Vec3(0, 0, -0.5f);  // overlapping by half a box
    Step(3);                                                     // staying inside repeats nothing
    mover.transform().localPosition = base + Vec3(0, 0, -3);
    Step(2);

    if (!c.kind) {
      EXPECT_THAT(HeardBy(mover), IsEmpty());
      EXPECT_THAT(HeardBy(still), IsEmpty());
      continue;
    }
    const std::string k = c.kind;
    EXPECT_THAT(HeardBy(mover), ElementsAre(Heard{k + "Enter", stillName}, Heard{k + "Exit", stillName}));
    EXPECT_THAT(HeardBy(still), ElementsAre(Heard{k + "Enter", moverName}, Heard{k + "Exit", moverName}));
    // The pair must be forgotten after the exit, not merely fall silent; boxes left from earlier
    // cases add nothing either.
    EXPECT_EQ(world.touchingPairCount(), 0u);
  }
}

TEST_F(ContactEvents, TheHookHearsTheOtherColliderWithItsTag) {
  Collider& avatar = Box("avatar", {0, 0, 0}, {true, true});
  avatar.gameObject().tag = "Player";
  Collider& follower = Box("follower", {0.5f, 0, 0}, {false, true});
  follower.gameObject().tag = "Follower";
  Step();
  // Fatal, because the next lines index the first element.
  ASSERT_EQ(Rec(avatar).otherColliders.size(), 1u);
  EXPECT_EQ(Rec(avatar).otherColliders[0], &follower);
  EXPECT_EQ(Rec(avatar).otherTags[0], "Follower");
  EXPECT_EQ(Rec(follower).otherColliders[0], &avatar);
  EXPECT_EQ(Rec(follower).otherTags[0], "Player");
}

TEST_F(ContactEvents, CollisionCarriesTheOtherColliderAndItsObject) {
  Collider& car = Box("car", {0, 0, 0}, {false, true});
  // Unit boxes 0.9 apart overlap by 0.1.
  Collider& avatar = Box("avatar", {0.9f, 0, 0}, {false, true});
  avatar.gameObject().tag = "Player";
  struct CarHook : Behaviour {
    std::vector<const GameObject*> objects;
    std::vector<const Collider*> colliders;
    // The checks on tag and transform run inside the callback, while the Collision object is
    // valid; the pointers are kept for comparison after the step.
    void OnCollisionEnter(Collision& c) override {
      objects.push_back(&c.gameObject);
      colliders.push_back(&c.collider);
      EXPECT_TRUE(c.gameObject.CompareTag("Player"));
      EXPECT_EQ(&c.transform(), &avatar().transform());
    }
    // A local struct cannot use the test's local variables, so the avatar is reached through this
    // function. It must be set before the first step, since calling an empty std::function throws.
    std::function<GameObject&()> avatar;
  };
  auto& hook = car.gameObject().AddComponent<CarHook>();
  hook.avatar = [&]() -> GameObject& { return avatar.gameObject(); };
  Step();
  EXPECT_THAT(hook.objects, ElementsAre(&avatar.gameObject()));
  EXPECT_THAT(hook.colliders, ElementsAre(&avatar));
}

TEST_F(ContactEvents, EveryActiveBehaviourOnTheObjectHearsIt) {
  Collider& zone = Box("zone", {0, 0, 0}, {true, false});
  auto& second = zone.gameObject().AddComponent<Recorder>();
  auto& disabled = zone.gameObject().AddComponent<Recorder>();
  // Switched off before the step, so the enter event itself must pass it by.
  disabled.enabled = false;
  Box("walker", {0, 0, 0}, {false, true});
  Step();
  EXPECT_THAT(HeardBy(zone), ElementsAre(Heard{"TriggerEnter", "walker"}));
  EXPECT_THAT(second.heard, ElementsAre(Heard{"TriggerEnter", "walker"}));
  EXPECT_THAT(disabled.heard, IsEmpty());
}

TEST_F(ContactEvents, ProximityIsNotContact) {
  // Bullet keeps contact points a little apart; only real contact counts. Unit shapes side by side.
  struct Gap {
    const char* name;
    bool sphere;    // the mover: a sphere of radius 0.5, else a unit box
    bool stillBox;  // the still one: a unit box, else a capsule of radius 0.5
    // Distance between the two surfaces; negative means that they overlap.
    float gap;
    bool touching;
  };
  const Gap gaps[] = {
      {"box and box, five millimetres apart", false, true, 0.005f, false},
      {"sphere and box, five millimetres apart", true, true, 0.005f, false},
      {"sphere and capsule, five millimetres apart", true, false, 0.005f, false},
      {"sphere and box, two centimetres apart", true, true, 0.02f, false},
      {"box and box, just overlapping", false, true, -0.005f, true},
      {"sphere and box, just overlapping", true, true, -0.005f, true},
      {"sphere and capsule, just overlapping", true, false, -0.005f, true},
  };
  int n = 0;
  for (const Gap& g : gaps) {
    SCOPED_TRACE(g.name);
    // The cases share one scene, so they are set 10 units apart along z.
    const Vec3 base(0, 0, 10.0f * static_cast<float>(n++));
    // The casts give both branches one type, as the conditional operator needs.
    Collider& mover = g.sphere ? static_cast<Collider&>(Sphere("mover", base, {false, true}))
                               : static_cast<Collider&>(Box("mover", base, {false, true}));
    // Both shapes reach 0.5 from their centres, so they just meet at a distance of 1. A gap of
    // 0.005 puts the centres 1.005 apart, and -0.005 puts them 0.995 apart.
    const Vec3 still = base + Vec3(1.0f + g.gap, 0, 0);
    if (g.stillBox)
      Box("still", still);
    else
      Object("still", still).AddComponent<CapsuleCollider>();
    Step();
    // One event is the enter; a pair that is merely near must leave no event at all.
    EXPECT_EQ(HeardBy(mover).size(), g.touching ? 1u : 0u);
  }
}

TEST_F(ContactEvents, ShapesFollowSizeCentreScaleAndRotation) {
  // A small probe sphere (radius 0.05, with a body) placed just inside or just outside a shape's surface.
  struct ShapeCase {
    const char* name;
    // Builds the shape at the given position and returns its collider, so the test can switch the
    // object off afterwards.
    std::function<Collider&(PhysicsFixture&, const Vec3&)> make;
    Vec3 surface;  // a point on the surface, relative to the object's position
    Vec3 outward;  // unit normal there
  };
  const ShapeCase cases[] = {
      {"box size",
       [](PhysicsFixture& f, const Vec3& p) -> Collider& {
         // A size of 6 along z puts the face 3 from the centre.
         return f.Box("s", p, {}, {2, 4, 6});
       },
       {0, 0, 3},
       {0, 0, 1}},
      {"box under object scale",
       [](PhysicsFixture& f, const Vec3& p) -> Collider& {
         Collider& c = f.Box("s", p);
         // The unit box reaches 0.5 * 3 = 1.5 along x.
         c.transform().localScale = {3, 1, 1};
         return c;
       },
       {1.5f, 0, 0},
       {1, 0, 0}},
      {"box under a scaled parent",
       [](PhysicsFixture& f, const Vec3& p) -> Collider& {
         GameObject& parent = f.scene().CreateObject("parent");
         parent.transform().localPosition = p;
         parent.transform().localScale = {1, 1, 4};
         Collider& c = f.Box("s", {0, 0, 0});
         // Parenting keeps the local position of zero, so the box lands on the parent at p. The
         // parent's scale of 4 puts its face at 0.5 * 4 = 2.
         c.transform().SetParent(&parent.transform());
         return c;
       },
       {0, 0, 2},
       {0, 0, 1}},
      {"box with centre offset",
       [](PhysicsFixture& f, const Vec3& p) -> Collider& {
         Collider& c = f.Box("s", p);
         // The centre is raised by 2, so the top face lies at 2 + 0.5 = 2.5 above the object's
         // position.
         c.center = {0, 2, 0};
         return c;
       },
       {0, 2.5f, 0},
       {0, 1, 0}},
      {"long box turned a quarter about y",
       [](PhysicsFixture& f, const Vec3& p) -> Collider& {
         Collider& c = f.Box("s", p, {}, {4, 1, 1});
         // The quarter turn swings the long x side onto z, where half of 4 gives the surface at 2.
         c.transform().localRotation = glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0));
         return c;
       },
       {0, 0, 2},
       {0, 0, 1}},
      {"capsule top cap",
       [](PhysicsFixture& f, const Vec3& p) -> Collider& {
         auto& c = f.Object("s", p).AddComponent<CapsuleCollider>();
         c.radius = 0.5f;
         // The height includes both caps, so the top lies at 3 / 2 = 1.5.
         c.height = 3.0f;
         return c;
       },
       {0, 1.5f, 0},
       {0, 1, 0}},
      {"capsule side, radius from the wider cross scale",
       [](PhysicsFixture& f, const Vec3& p) -> Collider& {
         auto& c = f.Object("s", p).AddComponent<CapsuleCollider>();
         // The radius uses the larger of the x and z scales: 0.5 * 2 = 1. The surface is therefore
         // at x = 1 although the x scale is 1.
         c.transform().localScale = {1, 1, 2};
         return c;
       },
       {1.0f, 0, 0},
       {1, 0, 0}},
      {"capsule shorter than its width is a sphere",
       [](PhysicsFixture& f, const Vec3& p) -> Collider& {
         auto& c = f.Object("s", p).AddComponent<CapsuleCollider>();
         // Less than twice the radius, so the caps alone decide the shape and the top is at 0.5,
         // not at 0.1.
         c.height = 0.2f;
         return c;
       },
       {0, 0.5f, 0},
       {0, 1, 0}},
      {"sphere under uneven scale takes the largest",
       [](PhysicsFixture& f, const Vec3& p) -> Collider& {
         Collider& c = f.Sphere("s", p);
         // The largest scale applies in all directions: 0.5 * 3 = 1.5 along z, although the z
         // scale is 1.
         c.transform().localScale = {1, 3, 1};
         return c;
       },
       {0, 0, 1.5f},
       {0, 0, 1}},
  };
  int n = 0;
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool inside : {true, false}) {
      // n grows for the inside and the outside run alike, so no two runs share a place.
      const Vec3 base(0, 0, 50.0f * static_cast<float>(n++));
      Collider& shape = c.make(*this, base);
      const float probeRadius = 0.05f;
      // The probe's centre lies one radius beyond the surface, then 0.02 nearer or farther. For
      // the first box, with its face at 3, the near side of the probe is at 2.98 or 3.02.
      const Vec3 probeCentre = base + c.surface + c.outward * (probeRadius + (inside ? -0.02f : 0.02f));
      Collider& probe = Sphere("probe", probeCentre, {false, true}, probeRadius);
      Step();
      EXPECT_EQ(HeardBy(probe).size(), inside ? 1u : 0u) << (inside ? "inside" : "outside");
      // Takes both objects out of the later steps.
      shape.gameObject().SetActive(false);
      probe.gameObject().SetActive(false);
    }
  }
}

TEST_F(ContactEvents, GrowingIntoAColliderEntersIt) {
  Collider& avatar = Sphere("avatar", {0, 0, 0}, {true, true});
  Box("building", {2, 0, 0});
  Step();
  EXPECT_THAT(HeardBy(avatar), IsEmpty());
  avatar.transform().localScale = Vec3(3.2f);  // radius 1.6 reaches the face at x = 1.5
  Step();
  EXPECT_THAT(HeardBy(avatar), ElementsAre(Heard{"TriggerEnter", "building"}));
  // Back to radius 0.5, well short of the face, so shrinking alone must end the contact.
  avatar.transform().localScale = Vec3(1.0f);
  Step();
  EXPECT_THAT(HeardBy(avatar), ElementsAre(Heard{"TriggerEnter", "building"}, Heard{"TriggerExit", "building"}));
}

TEST_F(ContactEvents, ATurningBodyKeepsItsShapeAndItsContact) {
  // A car driving round a bend while a pedestrian stands in its zone: the scale read back from the
  // turning matrix wobbles in the last bit, which must neither rebuild the shape nor break the pair.
  GameObject& car = Object("car", {0, 0, 0}, {false, true});
  auto& body = car.AddComponent<BoxCollider>();
  body.size = {1.9f, 1.5f, 4.1f};
  auto& zone = car.AddComponent<BoxCollider>();
  zone.isTrigger = true;
  zone.size = {2.4f, 1.6f, 4.0f};
  zone.center = {0, 0, 4.0f};
  car.transform().localScale = Vec3(1.1f);
  // Stands at the middle of the zone, whose centre offset of 4.0 becomes 4.4 under the car's scale
  // of 1.1. The solid box ends at about 2.26, so it does not touch the pedestrian.
  Sphere("pedestrian", {0, 0, 4.4f}, {}, 0.4f);
  Step();
  const size_t built = world.shapesBuilt();
  // Two boxes on the car and one sphere.
  EXPECT_EQ(built, 3u);
  for (int frame = 0; frame < 240; ++frame) {
    // Turning about the zone's centre keeps the pedestrian inside it.
    const Quat turn = glm::angleAxis(0.013f * static_cast<float>(frame), Vec3(0, 1, 0));
    car.transform().localRotation = turn;
    // Solves position + turn * (0, 0, 4.4) = (0, 0, 4.4), so the zone's centre stays put while the
    // car swings round it. The last frame has turned 0.013 * 239, about 3.1 radians, or nearly
    // half a circle.
    car.transform().localPosition = Vec3(0, 0, 4.4f) - turn * Vec3(0, 0, 4.4f);
    Step();
  }
  EXPECT_EQ(world.shapesBuilt(), built);
  // The zone and the solid box share the car object, so the zone's event is read through the box.
  // A pair that broke and formed again would add an exit and a second enter.
  EXPECT_THAT(HeardBy(body), ElementsAre(Heard{"TriggerEnter", "pedestrian"}));

  car.transform().localScale = Vec3(1.2f);  // a real change still counts
  Step();
  // The car's two shapes are rebuilt for the new scale; the pedestrian's is left alone.
  EXPECT_EQ(world.shapesBuilt(), built + 2);
}

TEST_F(ContactEvents, ABodyAddedWhileOverlappingStartsThePair) {
  Collider& crate = Box("crate", {0, 0, 0});
  // The boxes overlap by 0.1 vertically, but neither has a body, so the first step stays silent.
  Box("ground", {0, -0.9f, 0}, {}, {10, 1, 10});
  Step();
  EXPECT_THAT(HeardBy(crate), IsEmpty());
  // Nothing moves here: a pair that already overlaps must start as soon as one side gains a body.
  crate.gameObject().AddComponent<Rigidbody>();
  Step();
  EXPECT_THAT(HeardBy(crate), ElementsAre(Heard{"CollisionEnter", "ground"}));
}

TEST_F(ContactEvents, CollidersOfOneObjectDoNotPair) {
  // A car: a trigger zone and a solid body on the same object, overlapping each other.
  GameObject& car = Object("car", {0, 0, 0}, {false, true});
  car.AddComponent<BoxCollider>().isTrigger = true;
  // Lies wholly inside the default unit box. With a body present and one side a trigger, the two
  // would report if they belonged to different objects.
  car.AddComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
  Step(2);
  EXPECT_THAT(Rec(*car.GetComponent<BoxCollider>()).heard, IsEmpty());
  EXPECT_EQ(world.touchingPairCount(), 0u);
}

TEST_F(ContactEvents, ExitsOfAStepComeBeforeItsEnters) {
  // Reaches from -1 to 1 along z, so the boxes at -5 and 5 are well outside.
  Collider& zone = Box("zone", {0, 0, 0}, {true, false}, {2, 1, 2});
  Collider& first = Box("first", {0, 0, 0}, {false, true}, Vec3(0.2f));
  Collider& second = Box("second", {0, 0, 5}, {false, true}, Vec3(0.2f));
  Step();
  // One box leaves and the other arrives within the same step, so the order of the last two events
  // is set by the world and not by the timing of the moves.
  first.transform().localPosition = {0, 0, -5};
  second.transform().localPosition = {0, 0, 0};
  Step();
  EXPECT_THAT(HeardBy(zone), ElementsAre(Heard{"TriggerEnter", "first"}, Heard{"TriggerExit", "first"},
                                         Heard{"TriggerEnter", "second"}));
}

TEST_F(ContactEvents, OneColliderTouchingManyHearsEachOnce) {
  // Reaches 1.5 to each side, which covers the five small boxes at x = -1, -0.5, 0, 0.5 and 1.
  Collider& avatar = Box("avatar", {0, 0, 0}, {true, true}, Vec3(3.0f));
  // Spaced 0.5 apart and 0.3 wide, the small boxes leave gaps of 0.2, so they form no pairs among
  // themselves and the count stays at 5.
  for (int i = 0; i < 5; ++i)
    Box("f" + std::to_string(i), {static_cast<float>(i) * 0.5f - 1.0f, 0, 0}, {false, true}, Vec3(0.3f));
  // The second step must add nothing, since the pairs are already known.
  Step(2);
  EXPECT_EQ(HeardBy(avatar).size(), 5u);
  EXPECT_EQ(world.touchingPairCount(), 5u);
}

}  // namespace
}  // namespace tg::physics_test
