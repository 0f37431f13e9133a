/*
 * Drives a small fixture scene, made of Root, Root/Child and Other, and checks what its objects
 * see from one frame to the next. Tests set callbacks on the scene's probes or change objects
 * directly, call Frames(n) to run n whole frames, then compare the recorded starts, updates, poses
 * or lists. Destruction and scene loads take effect at the end of a frame, so a reference taken
 * from Obj or ProbeOf is good only until the frame that removes its object or swaps the scene.
 * That is why tests which reload look objects up again afterwards, and why baselines such as
 * failure or destruction counts are taken before the step under test.
 */
#include "platform/core/scene.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/engine_fixture.h"
#include "platform/core/engine.h"

namespace tg::test {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

::testing::AssertionResult Near(const Vec3& actual, const Vec3& expected, float tol = 1e-4f) {
  // Compares the distance between the points, not each component. A NaN in either vector makes the
  // comparison false, so it ends up as a failure with both values printed.
  if (glm::length(actual - expected) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") != ("
                                       << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// ---------------------------------------------------------------------------------------------------------------
class CoreObjects : public EngineFixture {};

TEST_F(CoreObjects, StartRunsOnceBeforeTheFirstUpdate) {
  // No frame has run in this test yet, so the coming frame is the current number plus one. If
  // frame() is 0 here, Start is expected in frame 1 and updates in frames 1, 2 and 3.
  const uint64_t first = frame() + 1;
  Frames(3);
  for (const char* path : {"Root", "Root/Child", "Other"}) {
    SCOPED_TRACE(path);
    const Probe& p = ProbeOf(path);
    EXPECT_EQ(p.starts, 1);
    EXPECT_EQ(p.startFrame, first);
    EXPECT_EQ(p.updateFrames, (std::vector<uint64_t>{first, first + 1, first + 2}));
    EXPECT_FALSE(p.updatedBeforeStart);
  }
}

// A camera reading a mover added after it must still see this frame's move.
TEST_F(CoreObjects, LateUpdateRunsAfterEveryUpdateOfTheFrame) {
  struct Case {
    const char* name;
    // Runs inside Other's update. Other is last in the order, so Root and Child have already had
    // their update of this frame when the change is made.
    std::function<void(Scene&)> duringOthersUpdate;
    std::vector<std::string> expected;
  };
  // Deactivating Root also silences Child, which leaves only Other's late hook. Destroying Child
  // leaves its parent alone, so Root's late hook still runs.
  const std::vector<Case> cases = {
      {"every behaviour",
       nullptr,
       {"Root update", "Child update", "Other update", "Root late", "Child late", "Other late"}},
      {"one deactivated by a later Update",
       [](Scene& s) { s.Find("Root")->SetActive(false); },
       {"Root update", "Child update", "Other update", "Other late"}},
      {"one destroyed by a later Update",
       [](Scene& s) { s.Destroy(*s.Find("Root/Child")); },
       {"Root update", "Child update", "Other update", "Root late", "Other late"}},
  };
  std::vector<std::string> marks;  // outlives every case's probes
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case from a fresh scene, since the earlier case may have left objects inactive
    // or destroyed.
    engine.scenes().Load(kSceneName);
    Frames(2);  // the reload, then Start
    for (const char* path : {"Root", "Root/Child", "Other"}) {
      Probe& p = ProbeOf(path);
      // Copied into the callbacks below because they run long after this loop variable is gone.
      const std::string name = Obj(path).name();
      p.onUpdate = [&marks, name](Probe&) { marks.push_back(name + " update"); };
      p.onLateUpdate = [&marks, name](Probe&) { marks.push_back(name + " late"); };
    }
    // Replaces the marker callback the loop gave Other, so it has to add Other's own mark before
    // making the change.
    ProbeOf("Other").onUpdate = [&](Probe&) {
      marks.push_back("Other update");
      if (c.duringOthersUpdate) c.duringOthersUpdate(scene());
    };
    // From the second case on, the old scene still runs during the frame that ends with the
    // reload, and its callbacks add marks of their own. Clearing here leaves just the marks of the
    // one frame below.
    marks.clear();
    Frames(1);
    EXPECT_EQ(marks, c.expected);
  }
}

TEST_F(CoreObjects, AThrowingLateUpdateIsCountedAndTheRestStillRun) {
  Frames(1);
  // Root comes first in the order, so Other's late hook running afterwards shows that the
  // exception ended one hook and not the whole pass.
  ProbeOf("Root").onLateUpdate = [](Probe&) { throw std::runtime_error("lost its target"); };
  bool otherRan = false;
  ProbeOf("Other").onLateUpdate = [&](Probe&) { otherRan = true; };
  // Counted as a difference, so failures from before this point do not matter.
  const uint64_t before = engine.failures();
  Frames(1);
  EXPECT_EQ(engine.failures(), before + 1);
  EXPECT_EQ(engine.lastFailure(), "lost its target");
  EXPECT_TRUE(otherRan);
}

TEST_F(CoreObjects, InactiveObjectsGetNoHooksUntilTheyAreActive) {
  struct Case {
    const char* name;
    std::function<void(bool)> set;  // false: make Root/Child unable to run, true: undo it
  };
  // The setters look the object up by path on every call, so they act on the scene loaded for the
  // current case. This relies on lookup finding inactive objects too, or switching one back on
  // would fail.
  const Case cases[] = {
      {"self inactive", [this](bool on) { Obj("Root/Child").SetActive(on); }},
      {"parent inactive", [this](bool on) { Obj("Root").SetActive(on); }},
      {"behaviour disabled", [this](bool on) { ProbeOf("Root/Child").enabled = on; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.scenes().Load(kSceneName);
    // One frame, not two: the reload happens at its end, so the new probes exist but have not
    // started. Switching the child off now therefore tests the time before its first Start.
    Frames(1);
    c.set(false);
    Probe& p = ProbeOf("Root/Child");
    Frames(3);
    EXPECT_EQ(p.starts, 0);
    EXPECT_EQ(p.updates, 0);

    c.set(true);
    Frames(1);
    EXPECT_EQ(p.starts, 1);
    // Start is not made up for with an older frame number: it happens in the first frame in which
    // the child can run, together with its first update.
    EXPECT_EQ(p.startFrame, frame());
    EXPECT_EQ(p.updates, 1);
    EXPECT_FALSE(p.updatedBeforeStart);

    // Hidden again and shown again: no second Start, no Update while hidden.
    c.set(false);
    Frames(2);
    c.set(true);
    Frames(1);
    EXPECT_EQ(p.starts, 1);
    // One update from the first visible frame and one from this one. The two hidden frames add
    // nothing.
    EXPECT_EQ(p.updates, 2);
  }
}

TEST_F(CoreObjects, AnObjectActivatedDuringUpdateStartsBeforeItsFirstUpdate) {
  for (const char* activator : {"Root", "Other"}) {  // before and after the object in the frame's order
    SCOPED_TRACE(activator);
    engine.scenes().Load(kSceneName);
    // Lets the reload finish first. An object created before this frame would belong to the old
    // scene and go away with it.
    Frames(1);
    GameObject& hidden = scene().CreateObject("Hidden");
    Probe& p = hidden.AddComponent<Probe>();
    hidden.SetActive(false);
    // Two frames while hidden, so that any Start or update given to an inactive object would show
    // up in the counts below.
    Frames(2);
    ProbeOf(activator).onUpdate = [&hidden](Probe& self) {
      hidden.SetActive(true);
      self.onUpdate = nullptr;
    };
    Frames(1);
    const uint64_t activated = frame();
    Frames(2);
    // The test leaves open whether Hidden first runs in the frame that activates it or in the next
    // one. Either way Start must come once, in the same frame as the first update.
    EXPECT_EQ(p.starts, 1);
    EXPECT_FALSE(p.updatedBeforeStart);
    // Must stop the test here if there were no updates, because front() on an empty vector is
    // undefined.
    ASSERT_FALSE(p.updateFrames.empty());
    EXPECT_EQ(p.startFrame, p.updateFrames.front());
    EXPECT_LE(p.startFrame, activated + 1);
  }
}

TEST_F(CoreObjects, ABehaviourAddedDuringUpdateStartsNextFrame) {
  Frames(1);
  Probe* added = nullptr;
  ProbeOf("Root").onUpdate = [&](Probe& self) {
    // Added to a different object than the one being updated, and one whose turn in this frame is
    // still to come. Even so, the new probe has to wait for the next frame.
    added = &Obj("Other").AddComponent<Probe>();
    self.onUpdate = nullptr;
  };
  Frames(1);
  ASSERT_NE(added, nullptr);
  // Neither hook may run in the frame of the addition. In the next frame both do, so the list of
  // updates holds exactly that one frame number.
  EXPECT_EQ(added->starts, 0);
  EXPECT_EQ(added->updates, 0);
  Frames(1);
  EXPECT_EQ(added->starts, 1);
  EXPECT_EQ(added->startFrame, frame());
  EXPECT_EQ(added->updateFrames, std::vector<uint64_t>{frame()});
}

TEST_F(CoreObjects, ABehaviourAddedDuringStartStartsInTheSameFrame) {
  Frames(1);
  Probe* added = nullptr;
  Probe& first = scene().CreateObject("Late").AddComponent<Probe>();
  // Unlike an addition during update, one made from inside Start is still picked up by the same
  // frame: the new probe gets both its Start and its first update there.
  first.onStart = [&](Probe& self) { added = &self.gameObject().AddComponent<Probe>(); };
  Frames(1);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->starts, 1);
  EXPECT_EQ(added->startFrame, frame());
  EXPECT_EQ(added->updates, 1);
}

TEST_F(CoreObjects, GetComponentFindsByType) {
  GameObject& o = Obj("Other");
  // Asking for a base class finds the derived component. With one probe on the object, both calls
  // must give the same pointer.
  EXPECT_EQ(o.GetComponent<Behaviour>(), o.GetComponent<Probe>());
  EXPECT_EQ(o.GetComponents<Probe>().size(), 1u);
  o.AddComponent<Probe>();
  EXPECT_EQ(o.GetComponents<Probe>().size(), 2u);
  EXPECT_EQ(&o.GetComponent<Probe>()->gameObject(), &o);
}

// ---------------------------------------------------------------------------------------------------------------
class CoreTransform : public EngineFixture {};

// Gives the names in child order, so one comparison checks membership and order together.
std::vector<std::string> ChildNames(const Transform& t) {
  std::vector<std::string> out;
  for (size_t i = 0; i < t.childCount(); ++i) out.push_back(t.GetChild(i).gameObject().name());
  return out;
}

TEST_F(CoreTransform, ChildrenKeepTheirOrderAndMoveWithSetParent) {
  Transform& root = Obj("Root").transform();
  Transform& other = Obj("Other").transform();
  GameObject& a = scene().CreateObject("A", &Obj("Root"));
  GameObject& b = scene().CreateObject("B", &Obj("Root"));
  GameObject& c = scene().CreateObject("C", &Obj("Root"));
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"Child", "A", "B", "C"}));
  EXPECT_EQ(&root.GetChild(2), &b.transform());
  // Four children have indexes 0 to 3, so an index equal to the count must throw.
  EXPECT_THROW(root.GetChild(4), std::out_of_range);

  c.transform().localPosition = Vec3(1, 2, 3);
  // C is moved before B, against their order of creation. The result C, B below thus shows that a
  // new child goes to the end of its parent's list.
  c.transform().SetParent(&other);
  b.transform().SetParent(&other);
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"Child", "A"}));
  EXPECT_EQ(ChildNames(other), (std::vector<std::string>{"C", "B"}));  // appended
  EXPECT_EQ(c.transform().parent(), &other);
  EXPECT_TRUE(Near(c.transform().localPosition, Vec3(1, 2, 3)));  // local values are kept

  // A null parent puts the object at the top of the scene, so it must appear among the roots as
  // well as leave Root's children.
  a.transform().SetParent(nullptr);
  EXPECT_EQ(a.transform().parent(), nullptr);
  const std::vector<GameObject*> roots = scene().roots();
  EXPECT_NE(std::find(roots.begin(), roots.end(), &a), roots.end());
  EXPECT_EQ(ChildNames(root), std::vector<std::string>{"Child"});
}

TEST_F(CoreTransform, SetParentRefusesCycles) {
  Transform& root = Obj("Root").transform();
  Transform& child = Obj("Root/Child").transform();
  GameObject& leaf = scene().CreateObject("Leaf", &Obj("Root/Child"));
  // Tries a grandchild, a direct child and the object itself. Each call returns normally and
  // changes nothing, so a caller that needs to know whether the move happened has to check
  // parent() afterwards.
  root.SetParent(&leaf.transform());
  root.SetParent(&child);
  root.SetParent(&root);
  EXPECT_EQ(root.parent(), nullptr);
  EXPECT_EQ(child.parent(), &root);
  EXPECT_EQ(ChildNames(leaf.transform()), std::vector<std::string>{});
}

struct Pose {
  Vec3 position;
  Quat rotation;
  Vec3 scale;
};

// One parent pose, a child position in that parent's space, and the world position the two must
// give. The same rows serve in both directions: local to world, and world back to local.
struct WorldCase {
  const char* name;
  Pose parent;
  Vec3 childLocal;
  Vec3 expectedWorld;
};

// The order is scale, then rotation, then translation. In the first row (1, 0, 0) is scaled to (2,
// 0, 0), turned a quarter about y to (0, 0, -2) and moved to (10, 0, -2). In the last, (1, 0, 1)
// becomes (3, 0, 1), then (3, 1, 0), then (-2, 3, 7). Another order would give different results
// for these rows.
const WorldCase kWorldCases[] = {
    {"turned and scaled",
     {Vec3(10, 0, 0), glm::angleAxis(kPi / 2, Vec3(0, 1, 0)), Vec3(2.0f)},
     Vec3(1, 0, 0),
     Vec3(10, 0, -2)},
    {"non-uniform scale", {Vec3(0, 1, 0), Quat(1, 0, 0, 0), Vec3(1, 2, 3)}, Vec3(1, 1, 1), Vec3(1, 3, 3)},
    {"half turn about z", {Vec3(0.0f), glm::angleAxis(kPi, Vec3(0, 0, 1)), Vec3(1.0f)}, Vec3(1, 2, 0), Vec3(-1, -2, 0)},
    {"all three",
     {Vec3(-5, 2, 7), glm::angleAxis(-kPi / 2, Vec3(1, 0, 0)), Vec3(3, 1, 1)},
     Vec3(1, 0, 1),
     Vec3(-2, 3, 7)},
};

// Writes the public local fields directly, without a setter, so the transform has to notice the
// change by itself when it is next read.
void Apply(Transform& t, const Pose& p) {
  t.localPosition = p.position;
  t.localRotation = p.rotation;
  t.localScale = p.scale;
}

TEST_F(CoreTransform, WorldPositionGoesThroughTheParent) {
  for (const WorldCase& c : kWorldCases) {
    SCOPED_TRACE(c.name);
    // Sets all three parts of the parent's pose, so nothing of the previous row remains.
    Apply(Obj("Root").transform(), c.parent);
    Transform& child = Obj("Root/Child").transform();
    child.localPosition = c.childLocal;
    EXPECT_TRUE(Near(child.position(), c.expectedWorld));
  }
}

TEST_F(CoreTransform, WorldPositionGoesThroughEveryAncestor) {
  Apply(Obj("Root").transform(), kWorldCases[0].parent);
  Obj("Root/Child").transform().localPosition = Vec3(1, 0, 0);
  GameObject& leaf = scene().CreateObject("Leaf", &Obj("Root/Child"));
  leaf.transform().localPosition = Vec3(0, 0, 1);
  // In Root's space the leaf is at (1, 0, 1): scaled to (2, 0, 2), turned to (2, 0, -2), moved by (10, 0, 0).
  EXPECT_TRUE(Near(leaf.transform().position(), Vec3(12, 0, -2)));
  // The leaf's own forward is (0, 0, 1), and Root's quarter turn about y takes it to (1, 0, 0).
  // Scale and position must not affect it: the result still has length 1 under a scale of 2.
  EXPECT_TRUE(Near(leaf.transform().forward(), Vec3(1, 0, 0)));
}

TEST_F(CoreTransform, SetPositionTakesWorldCoordinates) {
  for (const WorldCase& c : kWorldCases) {
    SCOPED_TRACE(c.name);
    Apply(Obj("Root").transform(), c.parent);
    Transform& child = Obj("Root/Child").transform();
    child.SetPosition(c.expectedWorld);
    // SetPosition has to undo the parent's translation, rotation and scale in turn to get back the
    // local value. This needs a parent scale without zeros, which holds for every row in the
    // table.
    EXPECT_TRUE(Near(child.localPosition, c.childLocal));
    child.SetPosition(Vec3(4, -3, 9));
    EXPECT_TRUE(Near(child.position(), Vec3(4, -3, 9)));
  }
  // Other has no parent, so its world and local positions are the same.
  Transform& root = Obj("Other").transform();
  root.SetPosition(Vec3(1, 2, 3));
  EXPECT_TRUE(Near(root.localPosition, Vec3(1, 2, 3)));
}

TEST_F(CoreTransform, SetRotationTakesWorldRotation) {
  // This parent is turned and also scaled by 3 along x only. The scale must not leak into the
  // child's rotation.
  Apply(Obj("Root").transform(), kWorldCases[3].parent);
  Transform& child = Obj("Root/Child").transform();
  const Quat world = glm::angleAxis(0.7f, glm::normalize(Vec3(1, 2, -1)));
  child.SetRotation(world);
  // Compares where two axes end up and not the quaternions themselves, because q and -q are the
  // same rotation with opposite signs. Two different axes are enough to fix a rotation.
  EXPECT_TRUE(Near(child.rotation() * Vec3(0, 0, 1), world * Vec3(0, 0, 1)));
  EXPECT_TRUE(Near(child.rotation() * Vec3(1, 0, 0), world * Vec3(1, 0, 0)));
}

// The world pose is cached; these write the local fields directly, as game code does, and check
// that every reader sees the change wherever in the chain it was made.
TEST_F(CoreTransform, AWriteAnywhereUpTheChainReachesTheLeaf) {
  Transform& root = Obj("Root").transform();
  Transform& child = Obj("Root/Child").transform();
  Transform& leaf = scene().CreateObject("Leaf", &Obj("Root/Child")).transform();
  leaf.localPosition = Vec3(0, 0, 1);
  // Reading the position fills the caches of the chain before anything is changed. Without a read
  // first, the later checks could pass with caches that are never refreshed.
  EXPECT_TRUE(Near(leaf.position(), Vec3(0, 0, 1)));
  const uint64_t still = leaf.worldVersion();
  EXPECT_NE(still, 0u);
  EXPECT_EQ(leaf.worldVersion(), still);  // nothing written: same pose

  // Writing a single component involves no call on the transform, so the change can be found only
  // by comparing values at the next read.
  root.localPosition.x = 10.0f;  // one component, up two levels
  EXPECT_TRUE(Near(leaf.position(), Vec3(10, 0, 1)));
  // The leaf's offset (0, 0, 1) is turned to (1, 0, 0), and Root's 10 along x gives (11, 0, 0).
  // After Root's scale of 2 below, the offset is (2, 0, 0) and the position (12, 0, 0).
  child.localRotation = glm::angleAxis(kPi / 2, Vec3(0, 1, 0));
  EXPECT_TRUE(Near(leaf.position(), Vec3(11, 0, 0)));
  EXPECT_TRUE(Near(leaf.forward(), Vec3(1, 0, 0)));
  root.localScale = Vec3(2.0f);
  EXPECT_TRUE(Near(leaf.position(), Vec3(12, 0, 0)));
  // GLM matrices are stored by column, so the fourth column holds the translation.
  EXPECT_TRUE(Near(Vec3(leaf.localToWorld()[3]), Vec3(12, 0, 0)));
  EXPECT_NE(leaf.worldVersion(), still);

  // The same value written again is no move.
  const uint64_t moved = leaf.worldVersion();
  // The version follows the pose and not the number of writes. Code that compares versions to skip
  // work can rely on an unchanged value for an unchanged pose.
  root.localScale = Vec3(2.0f);
  EXPECT_EQ(leaf.worldVersion(), moved);
  // A sibling's move is not.
  Obj("Other").transform().localPosition = Vec3(5.0f);
  EXPECT_EQ(leaf.worldVersion(), moved);
}

TEST_F(CoreTransform, ReparentingMovesTheWorldPoseWithTheNewParent) {
  Transform& root = Obj("Root").transform();
  Transform& other = Obj("Other").transform();
  Transform& child = Obj("Root/Child").transform();
  root.localPosition = Vec3(1, 0, 0);
  other.localPosition = Vec3(0, 0, 5);
  // A half turn about y takes the child's (0, 0, 1) to (0, 0, -1). With Other at z = 5 the child
  // lands at z = 4, and with Other at the origin at z = -1.
  other.localRotation = glm::angleAxis(kPi, Vec3(0, 1, 0));
  child.localPosition = Vec3(0, 0, 1);
  EXPECT_TRUE(Near(child.position(), Vec3(1, 0, 1)));
  const uint64_t underRoot = child.worldVersion();

  child.SetParent(&other);  // keeps its local values
  EXPECT_TRUE(Near(child.position(), Vec3(0, 0, 4)));
  EXPECT_TRUE(Near(child.forward(), Vec3(0, 0, -1)));
  // The child's local fields were not written, so the version has to react to the change of parent
  // alone.
  EXPECT_NE(child.worldVersion(), underRoot);
  other.localPosition = Vec3(0.0f);
  EXPECT_TRUE(Near(child.position(), Vec3(0, 0, -1)));
  root.localPosition = Vec3(100.0f);  // the old parent no longer counts
  EXPECT_TRUE(Near(child.position(), Vec3(0, 0, -1)));

  child.SetParent(nullptr);
  EXPECT_TRUE(Near(child.position(), Vec3(0, 0, 1)));
  EXPECT_TRUE(Near(child.forward(), Vec3(0, 0, 1)));
  // Back under a parent that has not moved since it was last read.
  child.SetParent(&root);
  // Root now stands at (100, 100, 100) and the child adds its own (0, 0, 1).
  EXPECT_TRUE(Near(child.position(), Vec3(100, 100, 101)));
}

TEST_F(CoreTransform, APoseReadUnderAParentDestroyedSinceDoesNotCarryOver) {
  GameObject& carrier = scene().CreateObject("Carrier");
  carrier.transform().localPosition = Vec3(7, 0, 0);
  Transform& child = Obj("Root/Child").transform();
  child.SetParent(&carrier.transform());
  EXPECT_TRUE(Near(child.position(), Vec3(7, 0, 0)));
  // The child must leave Carrier before the Destroy, or it would be destroyed along with it. Its
  // position is not read again in this test until it hangs under Fresh, so a pose remembered from
  // Carrier would show there as (7, 0, 0).
  child.SetParent(&Obj("Root").transform());
  scene().Destroy(carrier);
  Frames(1);
  // A new object may take the old one's memory; the child's pose must still follow its parent.
  GameObject& fresh = scene().CreateObject("Fresh");
  child.SetParent(&fresh.transform());
  EXPECT_TRUE(Near(child.position(), Vec3(0.0f)));
}

// Active in hierarchy is cached too: every change of an ancestor's state reaches the whole subtree
// before any hook runs.
class Activity : public Behaviour {
 public:
  // The states in the order they were reported. A repeated value would mean a notification without
  // a change.
  std::vector<bool> heard;
  std::function<void()> onChange;
  void OnActiveChanged(bool active) override {
    // The base class keeps its own handling of the change; this override only adds the recording.
    Behaviour::OnActiveChanged(active);
    heard.push_back(active);
    if (onChange) onChange();
  }
};

TEST_F(CoreTransform, ActivityDeepInAHierarchyFollowsEveryAncestor) {
  GameObject& root = Obj("Root");
  GameObject& child = Obj("Root/Child");
  GameObject& leaf = scene().CreateObject("Leaf", &child);
  GameObject& below = scene().CreateObject("Below", &leaf);
  Activity& heard = below.AddComponent<Activity>();
  // What the leaf's subtree looks like while the deepest object is being told.
  std::vector<std::pair<bool, bool>> seen;
  // Both flags are read from inside the hook of the deepest object. A mixed pair such as (true,
  // false) would mean that hooks ran before the whole subtree was updated.
  heard.onChange = [&] { seen.emplace_back(leaf.activeInHierarchy(), below.activeInHierarchy()); };

  root.SetActive(false);
  EXPECT_FALSE(below.activeInHierarchy());
  EXPECT_TRUE(below.activeSelf());
  leaf.SetActive(false);  // already inactive in the hierarchy: nothing to tell
  // Root is back, but the leaf is still switched off itself, so the object below stays inactive
  // and hears nothing. Its next report comes when the leaf is switched on, which makes false, true
  // in total.
  root.SetActive(true);
  EXPECT_FALSE(below.activeInHierarchy());
  EXPECT_TRUE(child.activeInHierarchy());
  leaf.SetActive(true);
  EXPECT_TRUE(below.activeInHierarchy());
  EXPECT_EQ(heard.heard, (std::vector<bool>{false, true}));
  EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{false, false}, {true, true}}));

  // Moved under an inactive parent and back.
  GameObject& other = Obj("Other");
  other.SetActive(false);
  // A change of parent alone can change the activity: no SetActive is called on the leaf or below
  // it, yet the hook has to report false and then true.
  leaf.transform().SetParent(&other.transform());
  EXPECT_FALSE(below.activeInHierarchy());
  leaf.transform().SetParent(&root.transform());
  EXPECT_TRUE(below.activeInHierarchy());
  EXPECT_EQ(heard.heard, (std::vector<bool>{false, true, false, true}));

  // Destroying an ancestor takes the subtree out at once, before the end of the frame.
  other.SetActive(true);
  scene().Destroy(root);
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_FALSE(leaf.activeInHierarchy());
  EXPECT_FALSE(below.activeInHierarchy());
  EXPECT_EQ(heard.heard, (std::vector<bool>{false, true, false, true, false}));
  EXPECT_TRUE(other.activeInHierarchy());
}

TEST_F(CoreTransform, AnInactiveChildStaysInactiveWhenItsParentComesBack) {
  GameObject& root = Obj("Root");
  GameObject& child = Obj("Root/Child");
  GameObject& leaf = scene().CreateObject("Leaf", &child);
  // The child's own switch is kept apart from its state in the hierarchy. Switching Root off and
  // on must not overwrite it.
  child.SetActive(false);
  root.SetActive(false);
  root.SetActive(true);
  EXPECT_TRUE(root.activeInHierarchy());
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_FALSE(leaf.activeInHierarchy());
  // A new object under an inactive parent starts inactive.
  GameObject& late = scene().CreateObject("Late", &leaf);
  EXPECT_FALSE(late.activeInHierarchy());
  // Leaf and Late were never switched off themselves, so the child's switch is all that held them
  // back.
  child.SetActive(true);
  EXPECT_TRUE(late.activeInHierarchy());
}

// ---------------------------------------------------------------------------------------------------------------
class CoreScene : public EngineFixture {};

TEST_F(CoreScene, FindByPathOrByName) {
  GameObject& leaf = scene().CreateObject("Leaf", &Obj("Root/Child"));
  // Created before the second Dup, which is why the bare name must find this one while the path
  // Other/Dup finds the other.
  GameObject& dup1 = scene().CreateObject("Dup");
  scene().CreateObject("Dup", &Obj("Other"));
  struct Case {
    const char* query;
    GameObject* expected;
  };
  const Case cases[] = {
      {"Root", &Obj("Root")},
      {"Root/Child", &Obj("Root/Child")},
      {"Root/Child/Leaf", &leaf},
      {"Child", &Obj("Root/Child")},  // a single name is looked up anywhere
      {"Leaf", &leaf},
      {"Dup", &dup1},  // the first created
      {"Other/Dup", scene().objects().back().get()},
      {"Root/Nope", nullptr},
      {"Nope/Child", nullptr},
      {"Child/Leaf", nullptr},  // a path starts at a root
      {"Root/Leaf", nullptr},   // and names every level
      {"Root/Child/Leaf/More", nullptr},
      {"Nope", nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(scene().Find(c.query), c.expected) << c.query;
}

TEST_F(CoreScene, DestroyRemovesTheObjectAndItsChildrenAtTheEndOfTheFrame) {
  GameObject& root = Obj("Root");
  GameObject& child = Obj("Root/Child");
  // The list still counts objects that wait to be destroyed, so this size has to hold until the
  // frame ends.
  const size_t objects = scene().objects().size();
  const int destroyedBefore = Probe::destroyed;
  scene().Destroy(root);
  scene().Destroy(root);  // twice is harmless

  // Until the frame ends the objects are still there, but out of the game.
  EXPECT_EQ(scene().objects().size(), objects);
  // The references stay usable up to the end of the frame. After Frames(1) below they dangle and
  // must not be touched.
  EXPECT_EQ(root.name(), "Root");
  EXPECT_FALSE(root.activeInHierarchy());
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_EQ(Probe::destroyed, destroyedBefore);
  for (const char* q : {"Root", "Root/Child", "Child"}) EXPECT_EQ(scene().Find(q), nullptr) << q;

  Frames(1);
  // Root and Child each go once, although Destroy was called twice on Root and reaches Child
  // through its parent.
  EXPECT_EQ(scene().objects().size(), objects - 2);
  EXPECT_EQ(Probe::destroyed, destroyedBefore + 2);
  EXPECT_EQ(scene().roots(), std::vector<GameObject*>{&Obj("Other")});
}

TEST_F(CoreScene, RootsStayInCreationOrderThroughReparentingAndDestruction) {
  auto names = [this] {
    std::vector<std::string> out;
    for (const GameObject* o : scene().roots()) out.push_back(o->name());
    return out;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"Root", "Other"}));
  GameObject& late = scene().CreateObject("Late");
  scene().CreateObject("Nested", &late);  // never a root
  EXPECT_EQ(names(), (std::vector<std::string>{"Root", "Other", "Late"}));

  // Back at the top, a child takes its place by when it was made, not by when it moved.
  Obj("Root/Child").transform().SetParent(nullptr);
  // Child was created between Root and Other, so it returns to that place and not to the end.
  EXPECT_EQ(names(), (std::vector<std::string>{"Root", "Child", "Other", "Late"}));
  Obj("Other").transform().SetParent(&late.transform());
  Obj("Other").transform().SetParent(&Obj("Late/Nested").transform());  // child to child: still no root
  EXPECT_EQ(names(), (std::vector<std::string>{"Root", "Child", "Late"}));
  EXPECT_EQ(scene().Find("Late/Nested/Other"), &Obj("Other"));

  scene().Destroy(late);
  // The list of roots keeps an object that waits to be destroyed, while Find already passes over
  // such objects. Code that walks the roots can therefore meet inactive, dying ones.
  EXPECT_EQ(names(), (std::vector<std::string>{"Root", "Child", "Late"})) << "gone at the end of the frame";
  Frames(1);
  // Late takes Nested and Other with it, since both are below it by now.
  EXPECT_EQ(names(), (std::vector<std::string>{"Root", "Child"}));
  EXPECT_EQ(scene().Find("Late"), nullptr);
  // Child is a root here, so the path gets past its first level and fails at the second.
  EXPECT_EQ(scene().Find("Child/x"), nullptr);
  EXPECT_NE(scene().Find("Child"), nullptr);
}

TEST_F(CoreScene, DestroyingAChildLeavesTheParent) {
  scene().Destroy(Obj("Root/Child"));
  Frames(1);
  EXPECT_EQ(Obj("Root").transform().childCount(), 0u);
  EXPECT_EQ(scene().Find("Child"), nullptr);
  Frames(1);
  // One update from the frame that removed the child and one from the frame after it: the parent
  // did not miss a turn.
  EXPECT_EQ(ProbeOf("Root").updates, 2);
}

TEST_F(CoreScene, ObjectsDestroyedDuringUpdateGetNoMoreHooks) {
  Frames(1);
  Probe& leaf = scene().CreateObject("Leaf", &Obj("Root")).AddComponent<Probe>();  // after Other in the order
  Frames(1);
  ASSERT_EQ(leaf.updates, 1);
  bool leafUpdatedAfter = false;
  ProbeOf("Other").onUpdate = [&](Probe& self) {
    scene().Destroy(Obj("Root"));
    // The leaf is waiting to be destroyed but is still in memory until the frame ends, so its
    // callback can be set here. Its turn would come after Other's in this same frame, which is the
    // update that must not happen.
    leaf.onUpdate = [&](Probe&) { leafUpdatedAfter = true; };
    self.onUpdate = nullptr;
  };
  const int destroyedBefore = Probe::destroyed;
  Frames(1);
  EXPECT_FALSE(leafUpdatedAfter) << "a child of a destroyed object was updated after the Destroy";
  EXPECT_EQ(Probe::destroyed, destroyedBefore + 3);  // Root, Child, Leaf
  EXPECT_EQ(scene().Find("Leaf"), nullptr);
}

// Keeps itself in the scene's list of active components, as the renderer's components do.
class Listed : public Component {
 protected:
  // Enters the component with the state its object has at that moment, so one added to an inactive
  // object does not count as active.
  void OnAdded() override { scene().SetListedActive<Listed>(this, gameObject().activeInHierarchy()); }
  // Takes the pointer out when the component is removed, so the list does not keep one that is no
  // longer valid.
  void OnRemoved() override { scene().SetListedActive<Listed>(this, false); }
  // Ignores the flag it is given and asks the object instead, so the list agrees with the
  // hierarchy at the time of the call.
  void OnActiveChanged(bool) override { scene().SetListedActive<Listed>(this, gameObject().activeInHierarchy()); }
};

class CoreListedActive : public EngineFixture {
 protected:
  // Reads the list afresh on every call. The names come out in list order, so the checks cover
  // order as well as content.
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (Component* c : scene().listedActive<Listed>()) out.push_back(c->gameObject().name());
    return out;
  }
  using Names_ = std::vector<std::string>;
};

TEST_F(CoreListedActive, HoldsExactlyTheActiveOnesInTheOrderTheyWereAdded) {
  // Added in another order than the objects were created, so the expected Other, Child, Root can
  // come only from the order of adding.
  for (const char* path : {"Other", "Root/Child", "Root"}) Obj(path).AddComponent<Listed>();
  EXPECT_EQ(Names(), (Names_{"Other", "Child", "Root"}));
  Obj("Root").SetActive(false);
  EXPECT_EQ(Names(), (Names_{"Other"}));
  Obj("Root/Child").SetActive(false);
  Obj("Root").SetActive(true);
  EXPECT_EQ(Names(), (Names_{"Other", "Root"}));
  Obj("Root/Child").SetActive(true);
  // A component that becomes active again returns to its old place between the two others and is
  // not appended.
  EXPECT_EQ(Names(), (Names_{"Other", "Child", "Root"}));
  // Moved under an inactive object and back.
  Obj("Other").SetActive(false);
  Obj("Root/Child").transform().SetParent(&Obj("Other").transform());
  EXPECT_EQ(Names(), (Names_{"Root"}));
  Obj("Other").SetActive(true);
  EXPECT_EQ(Names(), (Names_{"Other", "Child", "Root"}));

  // Gone as soon as it waits to be destroyed; its parent coming back does not bring it back.
  scene().Destroy(Obj("Other/Child"));
  EXPECT_EQ(Names(), (Names_{"Other", "Root"}));
  Obj("Other").SetActive(false);
  Obj("Other").SetActive(true);
  EXPECT_EQ(Names(), (Names_{"Other", "Root"}));
  Frames(1);
  EXPECT_EQ(Names(), (Names_{"Other", "Root"}));
  GameObject& late = scene().CreateObject("Late");
  late.AddComponent<Listed>();
  EXPECT_EQ(Names(), (Names_{"Other", "Root", "Late"}));
}

TEST_F(CoreListedActive, AReloadLeavesNothingOfTheEarlierScene) {
  Obj("Root").AddComponent<Listed>();
  Obj("Other").AddComponent<Listed>();
  ASSERT_EQ(Names().size(), 2u);
  engine.scenes().Load(kSceneName);
  Frames(1);
  // The builder adds no Listed component, so any entry here would be a leftover pointer from the
  // scene that was replaced.
  EXPECT_TRUE(Names().empty());
  Obj("Other").AddComponent<Listed>();
  EXPECT_EQ(Names(), (Names_{"Other"}));
  // Names alone could not tell an old Other from the new one; comparing the scenes does.
  for (Component* c : scene().listedActive<Listed>()) EXPECT_EQ(&c->scene(), &scene());
}

// ---------------------------------------------------------------------------------------------------------------
class CoreSceneManager : public EngineFixture {};

TEST_F(CoreSceneManager, LoadWaitsForTheEndOfTheFrame) {
  Frames(1);
  const int builtBefore = builds;
  const int loadsBefore = engine.scenes().loadsDone();
  // Belongs to the scene about to be replaced. After the frame below, Other's probe is looked up
  // again because this reference is no longer valid.
  Probe& other = ProbeOf("Other");
  bool pendingDuringFrame = false;
  bool oldSceneUpdated = false;
  ProbeOf("Root").onUpdate = [&](Probe&) {
    engine.scenes().Load(kSceneName);
    // Read inside the update, because by the time Frames(1) returns the load is done and the flag
    // is false again.
    pendingDuringFrame = engine.scenes().loadPending();
  };
  other.onUpdate = [&](Probe&) { oldSceneUpdated = true; };  // later in the same frame
  Frames(1);
  EXPECT_TRUE(pendingDuringFrame);
  EXPECT_TRUE(oldSceneUpdated);
  EXPECT_FALSE(engine.scenes().loadPending());
  EXPECT_EQ(builds, builtBefore + 1);
  EXPECT_EQ(engine.scenes().loadsDone(), loadsBefore + 1);
  EXPECT_EQ(ProbeOf("Other").starts, 0);  // built at the end of the frame: started in the next one
  Frames(1);
  EXPECT_EQ(ProbeOf("Other").starts, 1);
}

TEST_F(CoreSceneManager, AReloadRebuildsTheSceneFromItsBuilder) {
  Frames(2);
  const int builtBefore = builds;
  const int destroyedBefore = Probe::destroyed;
  const uint64_t frameBefore = frame();
  // Changes the scene in four ways that a rebuild must undo: an object removed, one added, one
  // moved and one switched off.
  scene().Destroy(Obj("Other"));
  scene().CreateObject("Extra");
  Obj("Root").transform().localPosition = Vec3(5, 5, 5);
  Obj("Root/Child").SetActive(false);
  Frames(1);

  engine.scenes().Load(kSceneName);
  EXPECT_NE(scene().Find("Extra"), nullptr);  // nothing happens before the frame ends
  Frames(1);
  EXPECT_EQ(builds, builtBefore + 1);  // process state outside the scene survives the reload
  // Three probes in all: Other's in the first frame, then those of Root and Child when the reload
  // drops the old scene. Extra carries no probe.
  EXPECT_EQ(Probe::destroyed, destroyedBefore + 3);
  EXPECT_EQ(scene().Find("Extra"), nullptr);
  EXPECT_NE(scene().Find("Other"), nullptr);
  EXPECT_TRUE(Obj("Root/Child").activeInHierarchy());
  EXPECT_TRUE(Near(Obj("Root").transform().position(), Vec3(0.0f)));
  EXPECT_EQ(scene().objects().size(), 3u);
  EXPECT_EQ(frame(), frameBefore + 2);  // game time goes on
}

TEST_F(CoreSceneManager, AnUnknownSceneThrowsAndChangesNothing) {
  // Registering only makes the name known. The current scene stays until a load asks for the new
  // one.
  engine.scenes().Register("Second", [](Scene& s) { s.CreateObject("Solo"); });
  EXPECT_THROW(engine.scenes().Load("Nope"), std::invalid_argument);
  EXPECT_THROW(engine.scenes().Load(""), std::invalid_argument);
  EXPECT_FALSE(engine.scenes().loadPending());
  const int builtBefore = builds;
  Frames(1);
  // The refused loads must leave nothing behind that takes effect later, so a whole frame runs
  // before the scene is checked.
  EXPECT_EQ(builds, builtBefore);
  EXPECT_NE(scene().Find("Root"), nullptr);

  // A load asked for earlier in the frame is not lost by a failed one.
  engine.scenes().Load("Second");
  // The name is rejected before the pending request is touched, so the load of Second still goes
  // through at the end of this frame.
  EXPECT_THROW(engine.scenes().Load("Nope"), std::invalid_argument);
  Frames(1);
  EXPECT_EQ(scene().name(), "Second");
  EXPECT_NE(scene().Find("Solo"), nullptr);
  EXPECT_EQ(scene().Find("Root"), nullptr);
}

}  // namespace
}  // namespace tg::test
