#include "platform/anim/clip_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/engine_fixture.h"

namespace tg::test {
namespace {

using Names = std::vector<std::string>;

class CoreClip : public EngineFixture {
 protected:
  CoreClip() : player(Obj("Other").AddComponent<ClipPlayer>()) {}

  // A clip whose events mark "<clip>@<time>".
  Clip& Add(const std::string& name, float length, bool loop, const std::vector<float>& eventTimes) {
    Clip clip{name, length, loop, {}, {}};
    for (float t : eventTimes) clip.events.push_back(MarkAt(name, t));
    return player.AddClip(std::move(clip));
  }
  ClipEvent MarkAt(const std::string& clip, float t) {
    std::string label = clip + "@" + Label(t);
    return ClipEvent{t, Operation{label, [this, label] { trace.Mark(label); }}};
  }
  ClipEvent CallAt(float t, std::function<void()> f) { return ClipEvent{t, Operation{"call", std::move(f)}}; }
  static std::string Label(float t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", t);
    return buf;
  }

  ClipPlayer& player;
};

TEST_F(CoreClip, PlayStopAndIsPlaying) {
  Add("A", 1.0f, false, {});
  Add("B", 1.0f, true, {});
  EXPECT_FALSE(player.IsPlaying("A"));
  player.Play("A");
  EXPECT_TRUE(player.IsPlaying("A"));
  EXPECT_FALSE(player.IsPlaying("B"));
  player.Play("B");  // clips play side by side
  EXPECT_TRUE(player.IsPlaying("A") && player.IsPlaying("B"));
  player.Stop("A");
  EXPECT_FALSE(player.IsPlaying("A"));
  EXPECT_TRUE(player.IsPlaying("B"));
  player.Stop("Nope");
  player.Play("Nope");  // an unknown clip plays nothing
  EXPECT_FALSE(player.IsPlaying("Nope"));
  player.Stop();
  EXPECT_FALSE(player.IsPlaying("B"));
  EXPECT_EQ(player.history(), (Names{"A", "B"}));
}

struct EndCase {
  float dt;
  int frames;  // frames until the playhead reaches the end
};

TEST_F(CoreClip, ANonLoopingClipStopsAtItsEnd) {
  Add("A", 1.0f, false, {});
  for (const EndCase c : {EndCase{0.25f, 4}, EndCase{0.125f, 8}, EndCase{0.3f, 4}, EndCase{1.0f / 64, 64},
                          EndCase{2.0f, 1}, EndCase{1.0f, 1}}) {
    SCOPED_TRACE(c.dt);
    player.Play("A");
    for (int i = 1; i < c.frames; ++i) {
      Frames(1, c.dt);
      ASSERT_TRUE(player.IsPlaying("A")) << "stopped after " << i << " frames";
    }
    Frames(1, c.dt);
    EXPECT_FALSE(player.IsPlaying("A"));
  }
}

struct EventCase {
  float dt;
  bool exact;  // dt is a power of two: the frame of each event can be told exactly
};

// Events at the start, inside, and exactly at the end of a one-second clip.
TEST_F(CoreClip, EachEventFiresOnceWhenThePlayheadCrossesIt) {
  const std::vector<float> times = {0.0f, 0.25f, 0.5f, 0.6f, 0.999f, 1.0f};
  Add("A", 1.0f, false, times);
  for (const EventCase c :
       {EventCase{0.25f, true}, EventCase{0.125f, true}, EventCase{0.5f, true}, EventCase{1.0f, true},
        EventCase{4.0f, true}, EventCase{0.1f, false}, EventCase{0.3f, false}, EventCase{1.0f / 60, false}}) {
    SCOPED_TRACE(c.dt);
    trace.Clear();
    const uint64_t played = frame();
    player.Play("A");
    Frames(static_cast<int>(std::ceil(1.0f / c.dt)) + 3, c.dt);
    EXPECT_FALSE(player.IsPlaying("A"));
    for (float t : times) {
      const std::string label = "A@" + Label(t);
      EXPECT_EQ(trace.Count(label), 1) << label;
      if (!c.exact) continue;
      const uint64_t due = played + std::max<uint64_t>(1, static_cast<uint64_t>(std::ceil(t / c.dt)));
      EXPECT_EQ(trace.FrameOf(label), std::min<uint64_t>(due, played + static_cast<uint64_t>(std::ceil(1.0f / c.dt))))
          << label;
    }
  }
}

struct LoopCase {
  float dt;
  int frames;  // 5 s of clip time
};

TEST_F(CoreClip, ALoopingClipFiresItsEventsOncePerLap) {
  Add("L", 1.0f, true, {0.0f, 0.5f, 1.0f});
  for (const LoopCase c :
       {LoopCase{0.25f, 20}, LoopCase{0.125f, 40}, LoopCase{0.5f, 10}, LoopCase{1.0f, 5}, LoopCase{2.5f, 2}}) {
    SCOPED_TRACE(c.dt);
    trace.Clear();
    player.Play("L");
    Frames(c.frames, c.dt);
    // After 5 s: laps began at 0, 1, 2, 3, 4 and 5; the event at the end of a lap is the next lap's start.
    EXPECT_EQ(trace.Count("L@0"), 6);
    EXPECT_EQ(trace.Count("L@0.5"), 5);
    EXPECT_EQ(trace.Count("L@1"), 5);
    EXPECT_TRUE(player.IsPlaying("L"));
    player.Stop("L");
  }
}

TEST_F(CoreClip, TracksSeeTheClipTime) {
  std::vector<float> seen;
  Clip once{"Once", 1.0f, false, {[&](float t) { seen.push_back(t); }}, {}};
  Clip loop{"Loop", 1.0f, true, {[&](float t) { seen.push_back(t); }}, {}};
  player.AddClip(std::move(once));
  player.AddClip(std::move(loop));
  player.Play("Once");
  Frames(6, 0.25f);
  EXPECT_EQ(seen, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
  seen.clear();
  player.Play("Loop");
  Frames(6, 0.25f);
  EXPECT_EQ(seen, (std::vector<float>{0.25f, 0.5f, 0.75f, 0.0f, 0.25f, 0.5f}));
}

// Behaviours ask for their animation every frame: that must not rewind it.
TEST_F(CoreClip, PlayingAClipThatPlaysLetsItGoOn) {
  Add("A", 1.0f, false, {0.0f, 0.5f});
  Add("L", 1.0f, true, {0.0f, 0.5f});
  for (const char* name : {"A", "L"}) {
    SCOPED_TRACE(name);
    trace.Clear();
    const std::string clip = name;
    player.Play(clip);
    Frames(1, 0.25f);
    for (int i = 0; i < 2; ++i) {  // asked again each frame, up to 0.75 s
      player.Play(clip);
      Frames(1, 0.25f);
    }
    EXPECT_EQ(trace.Count(clip + "@0"), 1);
    EXPECT_EQ(trace.Count(clip + "@0.5"), 1);
    EXPECT_TRUE(player.IsPlaying(clip));
    for (int i = 0; i < 4; ++i) {
      player.Play(clip);
      Frames(1, 0.25f);
    }
    // The non-looping clip had finished: asked again it runs once more from the start. The looping
    // one is on its second lap, not rewound.
    EXPECT_EQ(trace.Count(clip + "@0"), 2);
    EXPECT_EQ(trace.Count(clip + "@0.5"), 2);
    player.Stop();
  }
  EXPECT_EQ(player.history(), (Names{"A", "A", "L"}));
}

struct ReplayCase {
  const char* what;
  std::function<void()> end;  // brings A (1 s, not looping, started 0.5 s ago) to a halt
};

TEST_F(CoreClip, AStoppedOrFinishedClipStartsFromTheBeginningAgain) {
  Add("A", 1.0f, false, {0.0f, 0.75f});
  const ReplayCase cases[] = {
      {"stopped", [this] { player.Stop("A"); }},
      {"all stopped", [this] { player.Stop(); }},
      {"finished", [this] { Frames(2, 0.25f); }},
  };
  for (const ReplayCase& c : cases) {
    SCOPED_TRACE(c.what);
    player.Play("A");
    Frames(2, 0.25f);
    c.end();
    ASSERT_FALSE(player.IsPlaying("A"));
    trace.Clear();
    player.Play("A");
    Frames(3, 0.25f);
    EXPECT_EQ(trace.Count("A@0"), 1);
    EXPECT_EQ(trace.Count("A@0.75"), 1);
    EXPECT_TRUE(player.IsPlaying("A")) << "started from the old playhead";
    Frames(1, 0.25f);
    EXPECT_FALSE(player.IsPlaying("A"));
  }
}

// Events that change what plays: other clips, their own clip, everything.
TEST_F(CoreClip, AnEventThatPlaysAnotherClipStartsIt) {
  Clip& a = Add("A", 1.0f, false, {0.75f});
  a.events.push_back(CallAt(0.5f, [this] { player.Play("B"); }));
  Add("B", 0.5f, false, {0.0f, 0.5f});
  player.Play("A");
  Frames(6, 0.25f);
  EXPECT_EQ(trace.Count("A@0.75"), 1);
  EXPECT_EQ(trace.Count("B@0"), 1);
  EXPECT_EQ(trace.Count("B@0.5"), 1);
  EXPECT_FALSE(player.IsPlaying("A"));
  EXPECT_FALSE(player.IsPlaying("B"));
  EXPECT_EQ(player.history(), (Names{"A", "B"}));
}

TEST_F(CoreClip, AnEventThatPlaysAPlayingClipLeavesItGoing) {
  Add("B", 1.0f, true, {0.0f, 0.75f});
  Clip& a = Add("A", 1.0f, false, {});
  a.events.push_back(CallAt(0.5f, [this] { player.Play("B"); }));
  player.Play("B");
  player.Play("A");
  Frames(3, 0.25f);  // B is at 0.5 when A's event asks for it
  EXPECT_EQ(trace.Count("B@0"), 1);
  EXPECT_EQ(trace.Count("B@0.75"), 1);
  EXPECT_TRUE(player.IsPlaying("B"));
}

TEST_F(CoreClip, AnEventThatStopsItsOwnClip) {
  Clip& a = Add("A", 1.0f, false, {0.75f, 1.0f});
  a.events.push_back(CallAt(0.25f, [this] { player.Stop("A"); }));
  player.Play("A");
  Frames(6, 0.25f);
  EXPECT_FALSE(player.IsPlaying("A"));
  EXPECT_EQ(trace.Count("A@0.75"), 0);
  EXPECT_EQ(trace.Count("A@1"), 0);
}

TEST_F(CoreClip, AnEventThatRestartsItsOwnClipLoopsIt) {
  Clip& a = Add("A", 1.0f, false, {0.0f});
  a.events.push_back(CallAt(1.0f, [this] { player.Play("A"); }));
  player.Play("A");
  Frames(12, 0.25f);  // 3 s: three runs of one second
  EXPECT_EQ(trace.Count("A@0"), 3);
  EXPECT_TRUE(player.IsPlaying("A"));
}

TEST_F(CoreClip, AnEventThatStopsEverything) {
  Clip& a = Add("A", 1.0f, false, {0.75f});
  a.events.push_back(CallAt(0.5f, [this] { player.Stop(); }));
  Add("B", 2.0f, true, {1.5f});
  player.Play("A");
  player.Play("B");
  Frames(8, 0.25f);
  EXPECT_FALSE(player.IsPlaying("A"));
  EXPECT_FALSE(player.IsPlaying("B"));
  EXPECT_EQ(trace.Count("A@0.75"), 0);
  EXPECT_EQ(trace.Count("B@1.5"), 0);
}

// The clip list and an event list may grow under a firing event (both reallocate); the advance goes
// on with the events it started with, and what was added plays from the next frame.
TEST_F(CoreClip, AnEventThatAddsClipsOrEventsLeavesTheAdvanceWhole) {
  Clip& a = Add("A", 1.0f, false, {0.5f});
  a.events.insert(a.events.begin(), CallAt(0.25f, [this] {
                    for (int k = 0; k < 40; ++k) Add("Extra" + std::to_string(k), 1.0f, false, {});
                    player.GetClip("A")->events.push_back(MarkAt("A", 0.25f));  // due now, but added during the advance
                    player.GetClip("A")->events.push_back(MarkAt("A", 0.75f));
                    trace.Mark("grew");
                  }));
  player.Play("A");
  Frames(1, 0.5f);  // 0 to 0.5: the growing event, then the original 0.5
  EXPECT_EQ(trace.Names(), (Names{"grew", "A@0.5"}));
  Frames(1, 0.5f);
  EXPECT_EQ(trace.Names(), (Names{"grew", "A@0.5", "A@0.75"}));
  EXPECT_EQ(player.clips().size(), 41u);
}

}  // namespace
}  // namespace tg::test
