/*
 * Runs coroutines owned by behaviours through engine frames and checks when they start, resume and
 * end. The routine bodies write names into a trace, and the tests compare the count, order and
 * frame number of those marks. Sentinel locals tie the live counters to the coroutine frames: a
 * counter back at 0 means the locals were destroyed, not merely that the routine is no longer
 * stepped. Larger questions are put as tables: how long a wait lasts, where in the frame it
 * begins, how routines hand over to one another, and what ends them.
 */
#include "platform/core/routine.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "core/engine_fixture.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"

namespace tg::test {
namespace {

using Names = std::vector<std::string>;

// Zero and Negative both go through WaitForSeconds, with 0.0 and -1.0. The CoreRoutineNotSameFrame
// table expects them to act like NextFrame and resume exactly one frame later.
enum class Wait { Seconds, Zero, Negative, NextFrame, UntilTrue };

// The result becomes part of a gtest test name, which must be unique and hold only letters, digits
// and underscores. Keep spaces and punctuation out of new names; the "?" is reached only by a
// value outside the enum.
const char* WaitName(Wait w) {
  switch (w) {
    case Wait::Seconds:
      return "Seconds";
    case Wait::Zero:
      return "ZeroSeconds";
    case Wait::Negative:
      return "NegativeSeconds";
    case Wait::NextFrame:
      return "NextFrame";
    case Wait::UntilTrue:
      return "UntilTrue";
  }
  return "?";
}

// Marks "begin", waits once, marks "end".
Routine WaitOnce(Trace& t, Wait kind, double seconds) {
  t.Mark("begin");
  switch (kind) {
    case Wait::Seconds:
      // Only this kind reads seconds; the other kinds ignore it, so their callers may pass 0.0.
      co_await WaitForSeconds{seconds};
      break;
    case Wait::Zero:
      co_await WaitForSeconds{0.0};
      break;
    case Wait::Negative:
      co_await WaitForSeconds{-1.0};
      break;
    case Wait::NextFrame:
      co_await NextFrame{};
      break;
    case Wait::UntilTrue:
      co_await WaitUntil{[] { return true; }};
      break;
  }
  t.Mark("end");
}

// Marks its name once per frame, forever.
Routine Ticker(Trace& t, int& live, std::string name) {
  // Lives in the coroutine frame from the first step on. The loop has no exit, so only destroying
  // the suspended coroutine releases it. name is taken by value for the same reason: a reference
  // to the caller's temporary string would dangle after the first wait.
  Sentinel s(live);
  for (;;) {
    // The wait comes before the mark, so a ticker started between frames has marked nothing yet,
    // and after 3 frames it has marked 3 times.
    co_await NextFrame{};
    t.Mark(name);
  }
}

// Waits for a predicate that never holds.
Routine Forever(Trace& t, int& live) {
  Sentinel s(live);
  // Nothing but the destruction of the coroutine ends this wait; a "woke" in the trace means the
  // routine was resumed wrongly.
  co_await WaitUntil{[] { return false; }};
  t.Mark("woke");
}

// ---------------------------------------------------------------------------------------------------------------
class CoreRoutine : public EngineFixture {};

Routine TwoSteps(Trace& t, int& live) {
  Sentinel s(live);
  t.Mark("a");
  co_await NextFrame{};
  t.Mark("b");
}

TEST_F(CoreRoutine, StartRunsTheBodyAtOnceUpToTheFirstWait) {
  Probe& p = ProbeOf("Other");
  p.onUpdate = [&](Probe& self) {
    // Starts the routine in one update only; a start in the second frame as well would add another
    // "a" and spoil the exact list of names.
    if (self.updates != 1) return;
    self.StartRoutine(TwoSteps(trace, live));
    trace.Mark("returned");
  };
  Frames(1);
  // "a" ahead of "returned" shows that the first step ran inside StartRoutine and not later in the
  // frame.
  EXPECT_EQ(trace.Names(), (Names{"a", "returned"}));
  EXPECT_EQ(p.runningRoutines(), 1u);
  EXPECT_EQ(live, 1);
  Frames(1);
  EXPECT_EQ(trace.Names(), (Names{"a", "returned", "b"}));
  EXPECT_EQ(p.runningRoutines(), 0u);
  EXPECT_EQ(live, 0);
}

TEST_F(CoreRoutine, ABodyWithoutWaitsEndsInsideTheCall) {
  Probe& p = ProbeOf("Other");
  // The trace and the counter are parameters, not captures. Captures live in the lambda object,
  // here a temporary that is gone after this statement, while parameters are stored in the
  // coroutine frame.
  p.StartRoutine([](Trace& t, int& l) -> Routine {
    Sentinel s(l);
    t.Mark("ran");
    // Without a co_ keyword in the body the lambda would be an ordinary function that has to
    // return a Routine itself.
    co_return;
  }(trace, live));
  EXPECT_EQ(trace.Count("ran"), 1);
  EXPECT_EQ(live, 0);
  EXPECT_EQ(p.runningRoutines(), 0u);
}

Routine CountFrames(Trace& t, int n) {
  for (int i = 0; i < n; ++i) {
    co_await NextFrame{};
    t.Mark("step");
  }
  t.Mark("done");
}

TEST_F(CoreRoutine, NextFrameResumesOncePerFrame) {
  ProbeOf("Other").StartRoutine(CountFrames(trace, 5));
  // Read before any frame has run since the start. The first wait ends in frame begun + 1, and
  // "done" is marked in the same resume as the fifth "step", hence begun + 5.
  const uint64_t begun = frame();
  for (int i = 1; i <= 5; ++i) {
    Frames(1);
    EXPECT_EQ(trace.Count("step"), i);
  }
  EXPECT_EQ(trace.FrameOf("done"), begun + 5);
  Frames(2);
  EXPECT_EQ(trace.Count("step"), 5);
}

Routine UntilFlag(Trace& t, std::function<bool()> predicate) {
  t.Mark("begin");
  // predicate is a by-value parameter, so it stays in the coroutine frame for as long as the wait
  // polls it.
  co_await WaitUntil{predicate};
  t.Mark("end");
}

TEST_F(CoreRoutine, WaitUntilChecksOncePerFrameAndResumesWhenTrue) {
  bool ready = false;
  std::vector<uint64_t> checks;
  ProbeOf("Other").StartRoutine(UntilFlag(trace, [&] {
    checks.push_back(frame());
    return ready;
  }));
  Frames(4);
  EXPECT_EQ(trace.Count("end"), 0);
  ASSERT_FALSE(checks.empty());
  // The recorded frame numbers must grow strictly. A poll at the start of the wait is allowed but
  // not required, since the test asks only that some check took place.
  for (size_t i = 1; i < checks.size(); ++i) EXPECT_LT(checks[i - 1], checks[i]) << "checked twice in a frame";

  ready = true;
  Frames(1);
  EXPECT_EQ(trace.FrameOf("end"), frame());
  const size_t checksAtEnd = checks.size();
  Frames(3);
  EXPECT_EQ(checks.size(), checksAtEnd);  // a finished wait is not polled again
}

// Captures too big for std::function's own buffer, awaited inline: the usual way to write it.
Routine UntilInline(Trace& t, const bool& flag, const int& a, const int& b) {
  co_await WaitUntil{[&flag, &a, &b] { return flag && a == b; }};
  t.Mark("inline");
}

// A predicate that owns memory, named before it is awaited (see WaitUntil).
Routine UntilNamed(Trace& t, const bool& flag) {
  auto predicate = [&flag, data = std::vector<int>(32, 1)] { return flag && data.size() == 32; };
  co_await WaitUntil{predicate};
  t.Mark("named");
}

Routine UntilParameter(Trace& t, std::function<bool()> predicate) {
  co_await WaitUntil{predicate};
  t.Mark("parameter");
}

// Three ways to hand over a predicate: a lambda written in the co_await, a named lambda and a
// std::function parameter. During the two frames with ready false the predicates are polled after
// StartRoutine has returned, so their captures must have survived the suspension. The expected
// names follow the order in which the routines were started.
TEST_F(CoreRoutine, WaitUntilKeepsItsPredicateAlive) {
  bool ready = false;
  const int a = 3;
  const int b = 3;
  Probe& p = ProbeOf("Other");
  p.StartRoutine(UntilInline(trace, ready, a, b));
  p.StartRoutine(UntilNamed(trace, ready));
  p.StartRoutine(UntilParameter(trace, [&ready, data = std::vector<int>(32, 1)] { return ready && data[31] == 1; }));
  Frames(2);
  EXPECT_EQ(trace.Names(), Names{});
  ready = true;
  Frames(1);
  EXPECT_EQ(trace.Names(), (Names{"inline", "named", "parameter"}));
}

TEST_F(CoreRoutine, WaitUntilSeesWhatUpdateDidInTheSameFrame) {
  // Routines step after Update: a flag raised in Update ends the wait in that frame.
  bool ready = false;
  ProbeOf("Other").StartRoutine(UntilFlag(trace, [&] { return ready; }));
  Frames(2);
  // Set only after two frames of waiting, so the flag rises in the very frame that is then
  // checked.
  ProbeOf("Root").onUpdate = [&](Probe&) { ready = true; };
  Frames(1);
  EXPECT_EQ(trace.FrameOf("end"), frame());
}

// ---------------------------------------------------------------------------------------------------------------
// A wait of s seconds resumes in the frame whose game time first reaches start + s, whatever rounding the sum of
// fixed frame times carries.
struct SecondsCase {
  const char* name;
  float dt;
  double seconds;
  int frames;  // frames after the start frame
  int warmup;  // frames run before the start
  // True starts the routine from Update, inside one extra frame; false starts it between two
  // frames. Either way the frames are counted from the one marked "begin".
  bool fromUpdate;
};

class CoreRoutineSeconds : public EngineFixture, public ::testing::WithParamInterface<SecondsCase> {};

TEST_P(CoreRoutineSeconds, ResumesInTheFrameTheTimeIsReached) {
  const SecondsCase& c = GetParam();
  // Moves the game clock off its start value first. In AfterAnHourAt60Hz, 216000 frames of 1/60 s
  // make 3600 s, so the wait begins on a time that already carries the rounding of many additions.
  Frames(c.warmup, c.dt);
  Probe& p = ProbeOf("Other");
  if (c.fromUpdate) {
    p.onUpdate = [&](Probe& self) {
      self.StartRoutine(WaitOnce(trace, Wait::Seconds, c.seconds));
      // Makes the callback a one-shot; left in place, it would start another wait in every later
      // frame.
      self.onUpdate = nullptr;
    };
    Frames(1, c.dt);
  } else {
    p.StartRoutine(WaitOnce(trace, Wait::Seconds, c.seconds));
  }
  ASSERT_EQ(trace.Count("begin"), 1);
  const uint64_t begun = trace.FrameOf("begin");
  // Steps through the first frames - 1 frames one at a time, so an early wake-up is reported in
  // the frame where it happens. For NotAMultipleOfTheFrame, three frames of 0.3 s reach 0.9 s,
  // short of 1.0, and the fourth reaches 1.2 s, so frames is 4.
  for (int i = 1; i < c.frames; ++i) {
    Frames(1, c.dt);
    ASSERT_EQ(trace.Count("end"), 0) << "resumed " << c.frames - i << " frame(s) early";
  }
  Frames(1, c.dt);
  EXPECT_EQ(trace.Count("end"), 1) << "not resumed in frame " << begun + c.frames;
  EXPECT_EQ(trace.FrameOf("end"), begun + c.frames);
}

// Rows with a float frame time just below its decimal value (0.02f, 0.01f, 0.7f) are where a plain
// "elapsed >= seconds" test resumes one frame late.
INSTANTIATE_TEST_SUITE_P(Table, CoreRoutineSeconds,
                         ::testing::Values(SecondsCase{"OneSecondAt10Hz", 0.1f, 1.0, 10, 0, true},
                                           SecondsCase{"OneSecondAt60Hz", 1.0f / 60.0f, 1.0, 60, 0, true},
                                           SecondsCase{"HalfSecondAt30Hz", 1.0f / 30.0f, 0.5, 15, 3, true},
                                           SecondsCase{"OneSecondAt50Hz", 0.02f, 1.0, 50, 0, true},
                                           SecondsCase{"OneSecondAt100Hz", 0.01f, 1.0, 100, 7, true},
                                           SecondsCase{"TwoFramesOf0_7", 0.7f, 1.4, 2, 1, true},
                                           SecondsCase{"TwoSecondsInQuarters", 0.25f, 2.0, 8, 0, true},
                                           SecondsCase{"ThreeTenthsAt10Hz", 0.1f, 0.3, 3, 0, true},
                                           SecondsCase{"NotAMultipleOfTheFrame", 0.3f, 1.0, 4, 0, true},
                                           SecondsCase{"LongWaitAt60Hz", 1.0f / 60.0f, 2.5, 150, 0, true},
                                           SecondsCase{"AfterAnHourAt60Hz", 1.0f / 60.0f, 1.0, 60, 216000, true},
                                           SecondsCase{"StartedBetweenFrames10Hz", 0.1f, 1.0, 10, 5, false},
                                           SecondsCase{"StartedBetweenFrames50Hz", 0.02f, 0.2, 10, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------------------
// Wherever in the frame a wait begins, the routine is not resumed before the next frame.
enum class Origin { Update, Start, PostedTask, InputSystem, SameRoutineSet, EarlierBehavioursRoutine };

const char* OriginName(Origin o) {
  switch (o) {
    case Origin::Update:
      return "Update";
    case Origin::Start:
      return "Start";
    case Origin::PostedTask:
      return "PostedTask";
    case Origin::InputSystem:
      return "InputSystem";
    case Origin::SameRoutineSet:
      return "SameRoutineSet";
    case Origin::EarlierBehavioursRoutine:
      return "EarlierBehavioursRoutine";
  }
  return "?";
}

// Calls f from within the stepping of routines, one frame after the start. f is taken by value
// because it has to outlive the wait.
Routine CallNextFrame(std::function<void()> f) {
  co_await NextFrame{};
  f();
}

class CoreRoutineNotSameFrame : public EngineFixture, public ::testing::WithParamInterface<std::tuple<Origin, Wait>> {
 protected:
  // Arranges for start() to be called from the origin during the next frame.
  void CallFrom(Origin origin, std::function<void()> start) {
    switch (origin) {
      case Origin::Update:
        ProbeOf("Root").onUpdate = [start](Probe& self) {
          start();
          self.onUpdate = nullptr;
        };
        break;
      case Origin::Start:
        // The object is created between frames, so its Start, and with it the wait, falls into the
        // next frame.
        scene().CreateObject("Late").AddComponent<Probe>().onStart = [start](Probe&) { start(); };
        break;
      case Origin::PostedTask:
        engine.Post(start);
        break;
      case Origin::InputSystem:
        // The done flag keeps later calls of the system from starting a second wait. It is state
        // held inside the lambda, which therefore has to be mutable.
        engine.AddSystem(FramePhase::Input, [start, done = false](Engine&) mutable {
          if (!done) start();
          done = true;
        });
        break;
      case Origin::SameRoutineSet:
        // The target is Other too, so StartRoutine adds to a set of routines while that same set
        // is being stepped.
        ProbeOf("Other").StartRoutine(CallNextFrame(start));
        break;
      case Origin::EarlierBehavioursRoutine:
        // Root's routines step before Other's, so the new routine joins a set whose turn in this
        // frame is still to come. It must be passed over in that turn, or a wait that is already
        // satisfied would end in the frame it began.
        ProbeOf("Root").StartRoutine(CallNextFrame(start));
        break;
    }
  }
};

TEST_P(CoreRoutineNotSameFrame, ResumesInTheNextFrame) {
  const auto [origin, wait] = GetParam();
  Frames(2);
  Probe& target = ProbeOf("Other");  // stepped after Root's routines
  // wait = wait makes an ordinary copy, since C++17 does not let a lambda capture a structured
  // binding directly.
  CallFrom(origin, [&target, this, wait = wait] { target.StartRoutine(WaitOnce(trace, wait, 0.0)); });
  Frames(1);
  // Confirms that the origin really fired in this frame; otherwise the check that "end" is absent
  // would pass without testing anything.
  ASSERT_EQ(trace.FrameOf("begin"), frame());
  EXPECT_EQ(trace.Count("end"), 0) << "resumed in the frame it began waiting";
  Frames(1);
  EXPECT_EQ(trace.FrameOf("end"), trace.FrameOf("begin") + 1);
}

// Six origins times four waits make 24 tests, with names such as Update_ZeroSeconds.
INSTANTIATE_TEST_SUITE_P(
    Table, CoreRoutineNotSameFrame,
    ::testing::Combine(::testing::Values(Origin::Update, Origin::Start, Origin::PostedTask, Origin::InputSystem,
                                         Origin::SameRoutineSet, Origin::EarlierBehavioursRoutine),
                       ::testing::Values(Wait::Zero, Wait::Negative, Wait::NextFrame, Wait::UntilTrue)),
    [](const auto& info) {
      return std::string(OriginName(std::get<0>(info.param))) + "_" + WaitName(std::get<1>(info.param));
    });

// ---------------------------------------------------------------------------------------------------------------
// Each link waits, then starts its successor, which runs its first step inside that call.
Routine Link(Trace& t, std::vector<Probe*> owners, size_t i, double seconds) {
  const std::string n = std::to_string(i);
  t.Mark("begin" + n);
  // Only a negative value selects NextFrame; 0.0 still goes through WaitForSeconds, which is what
  // the ZeroSecondWaits row relies on.
  if (seconds < 0.0)
    co_await NextFrame{};
  else
    co_await WaitForSeconds{seconds};
  t.Mark("end" + n);
  // Passing owners on copies the vector into the successor's own coroutine frame, so the successor
  // does not depend on this link, whose frame may go once it finishes. The Probe pointers must
  // stay valid until the last link has started.
  if (i + 1 < owners.size()) owners[i + 1]->StartRoutine(Link(t, owners, i + 1, seconds));
  t.Mark("handed" + n);
}

struct ChainCase {
  const char* name;
  std::vector<const char*> owners;  // Root's routines step before Other's
  double seconds;                   // < 0: wait for the next frame
  // Frames between "begin" and "end" of one link: 5 for a wait of 0.5 s at the default frame time,
  // 1 for the rows that wait zero seconds or for the next frame.
  int framesPerLink;
};

class CoreRoutineChain : public EngineFixture, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(CoreRoutineChain, SuccessorRunsAtOnceAndWaitsItsFullTime) {
  const ChainCase& c = GetParam();
  std::vector<Probe*> owners;
  for (const char* path : c.owners) owners.push_back(&ProbeOf(path));
  owners[0]->StartRoutine(Link(trace, owners, 0, c.seconds));
  // Four links of 5 frames need 20 frames, and the 3 spare ones let a slightly late link still
  // finish. It then fails on its frame count, which says more than "never resumed".
  Frames(static_cast<int>(owners.size()) * c.framesPerLink + 3);

  const Names names = trace.Names();
  // Marks carry the link number and occur once, so the first match is the right one. An absent
  // name gives names.size().
  auto pos = [&](const std::string& what) { return std::find(names.begin(), names.end(), what) - names.begin(); };
  for (size_t i = 0; i < owners.size(); ++i) {
    const std::string n = std::to_string(i);
    ASSERT_EQ(trace.Count("end" + n), 1) << "link " << i << " never resumed";
    EXPECT_EQ(trace.FrameOf("end" + n) - trace.FrameOf("begin" + n), static_cast<uint64_t>(c.framesPerLink))
        << "link " << i;
    // The last link has no successor to compare with.
    if (i + 1 == owners.size()) continue;
    const std::string next = std::to_string(i + 1);
    EXPECT_EQ(trace.FrameOf("begin" + next), trace.FrameOf("end" + n)) << "link " << i + 1;
    // Inside the call: the successor's first step comes between its predecessor's wake-up and its return.
    EXPECT_EQ(pos("begin" + next), pos("end" + n) + 1);
    // For link 0 this demands "end0", "begin1", "handed0" as direct neighbours, with no mark of
    // another link in between.
    EXPECT_EQ(pos("handed" + n), pos("begin" + next) + 1);
  }
  for (Probe* p : owners) EXPECT_EQ(p->runningRoutines(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CoreRoutineChain,
    ::testing::Values(ChainCase{"SameOwnerSeconds", {"Other", "Other", "Other", "Other"}, 0.5, 5},
                      ChainCase{"SameOwnerNextFrame", {"Other", "Other", "Other", "Other"}, -1.0, 1},
                      ChainCase{"AlternatingSeconds", {"Root", "Other", "Root", "Other", "Root"}, 0.5, 5},
                      ChainCase{"AlternatingNextFrame", {"Root", "Other", "Root", "Other", "Root"}, -1.0, 1},
                      ChainCase{"ChildAndParentNextFrame", {"Root/Child", "Root", "Root/Child", "Other"}, -1.0, 1},
                      ChainCase{"ZeroSecondWaits", {"Root", "Other", "Other", "Root"}, 0.0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------------------
// A routine belongs to its behaviour: it ends, releasing its locals, when the owner stops being alive and active.
enum class Ending {
  DeactivateOwner,
  DeactivateParent,
  ReparentUnderInactive,
  DestroyOwner,
  DestroyParent,
  ReloadScene,
  Shutdown
};

const char* EndingName(Ending e) {
  switch (e) {
    case Ending::DeactivateOwner:
      return "DeactivateOwner";
    case Ending::DeactivateParent:
      return "DeactivateParent";
    case Ending::ReparentUnderInactive:
      return "ReparentUnderInactive";
    case Ending::DestroyOwner:
      return "DestroyOwner";
    case Ending::DestroyParent:
      return "DestroyParent";
    case Ending::ReloadScene:
      return "ReloadScene";
    case Ending::Shutdown:
      return "Shutdown";
  }
  return "?";
}

// True for the endings after which the owner still exists and can be made active again. After the
// others the owner may be gone, so the test must not touch its reference.
bool KeepsTheObject(Ending e) {
  return e == Ending::DeactivateOwner || e == Ending::DeactivateParent || e == Ending::ReparentUnderInactive;
}

class CoreRoutineEnds : public EngineFixture, public ::testing::WithParamInterface<std::tuple<Ending, bool>> {
 protected:
  void End(Ending e) {
    switch (e) {
      case Ending::DeactivateOwner:
        Obj("Root/Child").SetActive(false);
        break;
      case Ending::DeactivateParent:
        Obj("Root").SetActive(false);
        break;
      case Ending::ReparentUnderInactive: {
        GameObject& hidden = scene().CreateObject("Hidden");
        // Hidden is inactive before the child moves beneath it. The child's own active flag is
        // left alone, so it becomes inactive through its new parent only.
        hidden.SetActive(false);
        Obj("Root/Child").transform().SetParent(&hidden.transform());
        break;
      }
      case Ending::DestroyOwner:
        scene().Destroy(Obj("Root/Child"));
        break;
      case Ending::DestroyParent:
        scene().Destroy(Obj("Root"));
        break;
      case Ending::ReloadScene:
        engine.scenes().Load(kSceneName);
        break;
      case Ending::Shutdown:
        // The test goes on calling Frames after this, so running frames after a shutdown must not
        // step the old routines either.
        engine.Shutdown();
        break;
    }
  }
};

TEST_P(CoreRoutineEnds, LocalsAreReleasedAndTheBodyNeverResumes) {
  const auto [ending, duringUpdate] = GetParam();
  Probe& owner = ProbeOf("Root/Child");
  owner.StartRoutine(Ticker(trace, live, "tick"));
  owner.StartRoutine(Forever(trace, live));
  owner.StartRoutine(WaitOnce(trace, Wait::Seconds, 10.0));
  // Three routines but a count of 2: WaitOnce has no Sentinel and is followed through its "end"
  // mark instead.
  ASSERT_EQ(live, 2);
  Frames(3);
  ASSERT_EQ(trace.Count("tick"), 3);

  if (duringUpdate) {
    ProbeOf("Other").onUpdate = [&, e = ending](Probe& self) {
      End(e);
      self.onUpdate = nullptr;
    };
    Frames(1);
  } else {
    End(ending);
    // Deactivation has to release the locals inside the call itself, before any frame runs. For
    // destruction, reload and shutdown the test looks only after the next frame.
    if (KeepsTheObject(ending)) {
      EXPECT_EQ(live, 0) << "locals outlived the deactivation";
    }
    Frames(1);
  }
  EXPECT_EQ(live, 0);
  // Sampled after the frame of the ending and not fixed at 3, so a last tick within that frame is
  // tolerated. From here on the count must stand still.
  const int ticks = trace.Count("tick");
  Frames(120);  // past the 10 s wait
  EXPECT_EQ(trace.Count("tick"), ticks);
  EXPECT_EQ(trace.Count("woke"), 0);
  EXPECT_EQ(trace.Count("end"), 0);

  if (KeepsTheObject(ending)) {
    // Coming back does not bring the routines back; new ones run as usual.
    EXPECT_EQ(owner.runningRoutines(), 0u);
    // Taken from the owner and not looked up by path, because after ReparentUnderInactive the
    // child is no longer found under Root.
    GameObject& child = owner.gameObject();
    // These three calls together undo whichever of the three deactivations was applied; the ones
    // that do not belong to the case change nothing that matters here.
    Obj("Root").SetActive(true);
    child.SetActive(true);
    child.transform().SetParent(&Obj("Root").transform());
    ASSERT_TRUE(owner.gameObject().activeInHierarchy());
    Frames(3);
    EXPECT_EQ(trace.Count("tick"), ticks);
    owner.StartRoutine(Ticker(trace, live, "again"));
    Frames(2);
    EXPECT_EQ(trace.Count("again"), 2);
  }
}

// Seven endings, each between frames and during Update, make 14 tests.
INSTANTIATE_TEST_SUITE_P(Table, CoreRoutineEnds,
                         ::testing::Combine(::testing::Values(Ending::DeactivateOwner, Ending::DeactivateParent,
                                                              Ending::ReparentUnderInactive, Ending::DestroyOwner,
                                                              Ending::DestroyParent, Ending::ReloadScene,
                                                              Ending::Shutdown),
                                            ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(EndingName(std::get<0>(info.param))) +
                                  (std::get<1>(info.param) ? "_DuringUpdate" : "_BetweenFrames");
                         });

// ---------------------------------------------------------------------------------------------------------------
// A routine that ends its own owner while it runs: no crash, every routine of the owner ends.
enum class SelfEnd { DeactivateOwner, DeactivateParent, DestroyOwner, DestroyParent, StopAllRoutines, ReloadScene };

const char* SelfEndName(SelfEnd e) {
  switch (e) {
    case SelfEnd::DeactivateOwner:
      return "DeactivateOwner";
    case SelfEnd::DeactivateParent:
      return "DeactivateParent";
    case SelfEnd::DestroyOwner:
      return "DestroyOwner";
    case SelfEnd::DestroyParent:
      return "DestroyParent";
    case SelfEnd::StopAllRoutines:
      return "StopAllRoutines";
    case SelfEnd::ReloadScene:
      return "ReloadScene";
  }
  return "?";
}

// A local whose heap memory can be verified: 64 values of 7 add up to 448, the sum EndsItsOwner
// compares with. Were the coroutine frame freed while its body is still running, Sum would read
// released memory.
class Payload {
 public:
  explicit Payload(int& live) : sentinel_(live), values_(64, 7) {}
  int Sum() const {
    int s = 0;
    for (int v : values_) s += v;
    return s;
  }

 private:
  Sentinel sentinel_;
  std::vector<int> values_;
};

// Without waitFirst the action runs inside StartRoutine, otherwise while the engine steps the
// routines. In both cases the owner's routines end while this one is executing, so its own frame
// may be destroyed only after it has suspended again.
Routine EndsItsOwner(Trace& t, int& live, std::function<void()> action, bool waitFirst) {
  Payload local(live);
  if (waitFirst) co_await NextFrame{};
  action();
  t.Mark(local.Sum() == 448 ? "locals intact" : "locals broken");  // still running until it next waits
  co_await NextFrame{};
  t.Mark("never");
}

class CoreRoutineEndsItself : public EngineFixture, public ::testing::WithParamInterface<std::tuple<SelfEnd, bool>> {};

TEST_P(CoreRoutineEndsItself, EndsSafelyWithItsSiblings) {
  const auto [how, waitFirst] = GetParam();
  GameObject& child = Obj("Root/Child");
  Probe& owner = *child.GetComponent<Probe>();
  // The two behaviours are counted apart, the owner's routines in live and the sibling's in
  // otherLive, so the test can tell ending one behaviour from ending the whole object.
  Probe& sibling = child.AddComponent<Probe>();  // another behaviour of the same object
  owner.StartRoutine(Ticker(trace, live, "owner tick"));
  sibling.StartRoutine(Ticker(trace, otherLive, "sibling tick"));
  ASSERT_EQ(live, 1);

  auto action = [this, &owner, &child, h = how] {
    switch (h) {
      case SelfEnd::DeactivateOwner:
        child.SetActive(false);
        break;
      case SelfEnd::DeactivateParent:
        Obj("Root").SetActive(false);
        break;
      case SelfEnd::DestroyOwner:
        scene().Destroy(child);
        break;
      case SelfEnd::DestroyParent:
        scene().Destroy(Obj("Root"));
        break;
      case SelfEnd::StopAllRoutines:
        owner.StopAllRoutines();
        break;
      case SelfEnd::ReloadScene:
        engine.scenes().Load(kSceneName);
        break;
    }
  };
  // Started from Update so that the first step, too, runs inside the frame.
  ProbeOf("Other").onUpdate = [&, wf = waitFirst](Probe& self) {
    owner.StartRoutine(EndsItsOwner(trace, live, action, wf));
    self.onUpdate = nullptr;
  };
  // Frame 1 starts the routine from Update. With waitFirst the action runs in frame 2, and frame 3
  // is the one in which a wrongly kept routine would mark "never".
  Frames(3);

  EXPECT_EQ(trace.Count("locals intact"), 1);
  EXPECT_EQ(trace.Count("locals broken"), 0);
  EXPECT_EQ(trace.Count("never"), 0);
  EXPECT_EQ(live, 0) << "a routine of the owner outlived it";
  const int ownerTicks = trace.Count("owner tick");
  Frames(2);
  EXPECT_EQ(trace.Count("owner tick"), ownerTicks);
  // Stopping routines leaves the object active, so the sibling's ticker goes on. The other actions
  // deactivate or destroy the object itself, which ends the routines of both behaviours.
  if (how == SelfEnd::StopAllRoutines) {
    EXPECT_EQ(otherLive, 1) << "stopping one behaviour's routines ended another's";
    EXPECT_EQ(owner.runningRoutines(), 0u);
  } else {
    EXPECT_EQ(otherLive, 0);
  }
}

// Six actions, each in the first step and after a wait, make 12 tests.
INSTANTIATE_TEST_SUITE_P(Table, CoreRoutineEndsItself,
                         ::testing::Combine(::testing::Values(SelfEnd::DeactivateOwner, SelfEnd::DeactivateParent,
                                                              SelfEnd::DestroyOwner, SelfEnd::DestroyParent,
                                                              SelfEnd::StopAllRoutines, SelfEnd::ReloadScene),
                                            ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(SelfEndName(std::get<0>(info.param))) +
                                  (std::get<1>(info.param) ? "_AfterAWait" : "_InFirstStep");
                         });

// ---------------------------------------------------------------------------------------------------------------
// A local whose destructor deactivates the owner: ending the routine ends the owner's routines again, from inside.
class DeactivateOnRelease {
 public:
  explicit DeactivateOnRelease(GameObject& g) : g_(g) {}
  // A copy would run the destructor, and so SetActive(false), a second time.
  DeactivateOnRelease(const DeactivateOnRelease&) = delete;
  DeactivateOnRelease& operator=(const DeactivateOnRelease&) = delete;
  ~DeactivateOnRelease() { g_.SetActive(false); }

 private:
  // The object must outlive this guard: while its routines are being released, even during
  // destruction, reload or shutdown, it still has to accept a SetActive call.
  GameObject& g_;
};

Routine HidesOwnerOnExit(GameObject& owner, int& live) {
  Sentinel s(live);
  // Locals are destroyed in reverse order, so the guard calls back into the owner while s still
  // counts this routine as live.
  DeactivateOnRelease guard(owner);
  for (;;) co_await NextFrame{};
}

class CoreRoutineReentrantEnd : public EngineFixture, public ::testing::WithParamInterface<Ending> {};

// Guarded and plain routines alternate, so the nested call arrives while routines remain to be
// released, and comes again from the second guard. Each routine must still be released once.
TEST_P(CoreRoutineReentrantEnd, EndsEveryRoutineOnce) {
  GameObject& child = Obj("Root/Child");
  Probe& owner = *child.GetComponent<Probe>();
  owner.StartRoutine(HidesOwnerOnExit(child, live));
  owner.StartRoutine(Ticker(trace, live, "tick"));
  owner.StartRoutine(HidesOwnerOnExit(child, live));
  owner.StartRoutine(Forever(trace, live));
  ASSERT_EQ(live, 4);
  Frames(1);

  const Ending e = GetParam();
  switch (e) {
    case Ending::DeactivateOwner:
      owner.StopAllRoutines();
      break;  // stands for "stopped while active"
    case Ending::DeactivateParent:
      Obj("Root").SetActive(false);
      break;
    case Ending::DestroyOwner:
      scene().Destroy(child);
      break;
    case Ending::DestroyParent:
      scene().Destroy(Obj("Root"));
      break;
    case Ending::ReloadScene:
      engine.scenes().Load(kSceneName);
      break;
    case Ending::Shutdown:
      engine.Shutdown();
      break;
    // Not in the table of this suite; the case is here so that the switch covers the enum.
    case Ending::ReparentUnderInactive:
      break;
  }
  // Only StopAllRoutines is checked before another frame runs. It does not itself deactivate the
  // object, so an inactive child can only be the work of the guard's destructor.
  if (e == Ending::DeactivateOwner) {
    EXPECT_EQ(live, 0);
    EXPECT_FALSE(child.activeSelf());  // the guard ran
    EXPECT_EQ(owner.runningRoutines(), 0u);
  }
  Frames(2);
  // Zero covers both mistakes: a routine left behind would keep the counter above it, and locals
  // released twice would take it below.
  EXPECT_EQ(live, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, CoreRoutineReentrantEnd,
                         ::testing::Values(Ending::DeactivateOwner, Ending::DeactivateParent, Ending::DestroyOwner,
                                           Ending::DestroyParent, Ending::ReloadScene, Ending::Shutdown),
                         [](const auto& info) {
                           return info.param == Ending::DeactivateOwner ? std::string("StopAllRoutines")
                                                                        : std::string(EndingName(info.param));
                         });

// ---------------------------------------------------------------------------------------------------------------
Routine Holds(Trace& t, std::shared_ptr<int> token) {
  // The body uses token only after the wait; its real task is to be held by the coroutine frame
  // for as long as that frame exists.
  t.Mark("ran");
  co_await NextFrame{};
  t.Mark("resumed");
  (void)token;
}

TEST_F(CoreRoutine, StartOnAnInactiveObjectDoesNothing) {
  // Each case leaves Root/Child unable to run routines.
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"self inactive", [this] { Obj("Root/Child").SetActive(false); }},
      {"parent inactive", [this] { Obj("Root").SetActive(false); }},
      {"destroyed this frame", [this] { scene().Destroy(Obj("Root/Child")); }},
      {"parent destroyed this frame", [this] { scene().Destroy(Obj("Root")); }},
  };
  for (const auto& [name, makeInactive] : cases) {
    SCOPED_TRACE(name);
    // A fresh scene for each case, since the previous one may have destroyed Root or its child.
    // The frame lets the load take effect before the probe is looked up.
    engine.scenes().Load(kSceneName);
    Frames(1);
    Probe& p = ProbeOf("Root/Child");
    makeInactive();
    // A Sentinel would show nothing here, because the body is not supposed to run. The parameter
    // copy in the coroutine frame raises use_count even then, so a count of 1 proves the coroutine
    // was dropped.
    auto token = std::make_shared<int>(0);
    p.StartRoutine(Holds(trace, token));
    EXPECT_EQ(trace.Count("ran"), 0);
    EXPECT_EQ(token.use_count(), 1) << "the routine was kept";
    EXPECT_EQ(p.runningRoutines(), 0u);
    Frames(2);
    // The trace is not cleared between the cases, so this sum has to stay 0 over the whole loop.
    EXPECT_EQ(trace.Count("ran") + trace.Count("resumed"), 0);
  }
}

Routine Throws(Trace& t, int& live, bool afterAWait) {
  Sentinel s(live);
  t.Mark("begin");
  // Even when this wait is skipped, its co_await makes the function a coroutine, so the exception
  // arises in the coroutine body and not in the plain call to Throws.
  if (afterAWait) co_await NextFrame{};
  throw std::runtime_error("routine failed");
}

TEST_F(CoreRoutine, ABodyThatThrowsEndsAndIsCounted) {
  for (const bool afterAWait : {false, true}) {
    SCOPED_TRACE(afterAWait ? "after a wait" : "in the first step");
    Probe& p = ProbeOf("Other");
    p.StartRoutine(Ticker(trace, otherLive, "tick"));
    // The engine serves both rounds, so the total carries over and the test compares with the
    // value before the start.
    const uint64_t failures = engine.failures();
    // The throw without a wait happens inside StartRoutine, the one after a wait inside Frames, so
    // neither call may let the exception out.
    EXPECT_NO_THROW(p.StartRoutine(Throws(trace, live, afterAWait)));
    EXPECT_NO_THROW(Frames(2));
    EXPECT_EQ(live, 0);
    EXPECT_EQ(engine.failures(), failures + 1);
    EXPECT_EQ(engine.lastFailure(), "routine failed");
    EXPECT_EQ(p.runningRoutines(), 1u);  // only the ticker is left
    const int ticks = trace.Count("tick");
    Frames(2);
    EXPECT_EQ(trace.Count("tick"), ticks + 2);  // the owner's other routines go on
    // Leaves no ticker for the second round, where runningRoutines is again expected to be 1.
    p.StopAllRoutines();
    EXPECT_EQ(otherLive, 0);
  }
}

TEST_F(CoreRoutine, StopAllRoutinesEndsOnlyThatBehavioursRoutines) {
  ProbeOf("Root").StartRoutine(Ticker(trace, live, "root"));
  ProbeOf("Other").StartRoutine(Ticker(trace, otherLive, "other"));
  ProbeOf("Other").StartRoutine(Forever(trace, otherLive));
  Frames(1);
  ProbeOf("Other").StopAllRoutines();
  EXPECT_EQ(otherLive, 0);
  EXPECT_EQ(live, 1);
  Frames(2);
  // One frame before the stop and two after it give Root 3 ticks, while Other keeps the single
  // tick from before.
  EXPECT_EQ(trace.Count("root"), 3);
  EXPECT_EQ(trace.Count("other"), 1);
}

}  // namespace
}  // namespace tg::test
