/*
 * Runs audio sources and listeners in the engine against a recording backend and reads back the
 * events it was sent. A test puts a source on a scene object, plays it or changes the scene, and
 * then looks at the event list or the listening flag. Destroying objects, reloading the scene and
 * reporting listeners need a stepped frame before their effect is checked. The last test uses no
 * engine: it checks that samples made on demand are made once when several threads ask together.
 */
#include "platform/audio/audio.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/engine_fixture.h"

namespace tg::test {
namespace {

using Kind = RecordingAudioBackend::Event::Kind;

// Built before the engine, gone after it: the engine stops its sources on the way out.
struct BackendHolder {
  RecordingAudioBackend backend;
};

// Bases are constructed left to right and destroyed in reverse, so BackendHolder must stay first.
// A backend held as a plain member here would be constructed only after EngineFixture had already
// run the engine for a frame with a pointer to it.
class CoreAudio : public BackendHolder, public EngineFixture {
 protected:
  CoreAudio() : EngineFixture(Services{.audio = &backend}) {}

  // Adds a new source on every call, so two calls with one path leave two sources on the same
  // object. The default clip of 0.5 s spans five fixture frames of 0.1 s.
  AudioSource& SourceOn(const char* path, float length = 0.5f, bool loop = false) {
    AudioSource& s = Obj(path).AddComponent<AudioSource>();
    s.clip = Clip(length);
    s.loop = loop;
    return s;
  }
  static AudioClipRef Clip(float length, const char* name = "beep") {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->lengthSeconds = length;
    return c;
  }
  int Count(Kind kind) const {
    int n = 0;
    for (const auto& e : backend.events()) n += e.kind == kind;
    return n;
  }
};

TEST_F(CoreAudio, PlayNeedsAClipAndAnActiveEnabledSource) {
  struct Case {
    const char* name;
    std::function<void(AudioSource&)> setup;
    bool plays;
    bool playsOneShots;  // a one-shot brings its own clip
  };
  const Case cases[] = {
      {"ready", [](AudioSource&) {}, true, true},
      {"no clip", [](AudioSource& s) { s.clip = nullptr; }, false, true},
      {"object hidden", [](AudioSource& s) { s.gameObject().SetActive(false); }, false, false},
      {"parent hidden", [this](AudioSource&) { Obj("Root").SetActive(false); }, false, false},
      {"disabled", [](AudioSource& s) { s.enabled = false; }, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reload undoes what the previous case hid or disabled, and lands at the end of the next
    // frame. Clearing comes after that frame because a source left playing by the previous case
    // sends a Stop as its scene goes.
    engine.scenes().Load(kSceneName);
    Frames(1);
    backend.Clear();
    AudioSource& s = SourceOn("Root/Child");
    c.setup(s);
    s.Play();
    EXPECT_EQ(s.isPlaying(), c.plays);
    EXPECT_EQ(Count(Kind::Play), c.plays ? 1 : 0);
    s.PlayOneShot(Clip(0.1f, "click"));
    // A null clip must add no event, so the count below stays at one even where one-shots play.
    s.PlayOneShot(nullptr);
    EXPECT_EQ(Count(Kind::OneShot), c.playsOneShots ? 1 : 0);
  }
}

TEST_F(CoreAudio, TheBackendRecordsPlayAndStop) {
  AudioSource& s = SourceOn("Root/Child");
  s.Play();
  s.Stop();
  s.Stop();  // not playing: nothing more to tell the backend
  ASSERT_EQ(backend.events().size(), 2u);
  EXPECT_EQ(backend.events()[0].kind, Kind::Play);
  EXPECT_EQ(backend.events()[0].source, "Child");
  EXPECT_EQ(backend.events()[0].clip, "beep");
  EXPECT_EQ(backend.events()[1].kind, Kind::Stop);
  EXPECT_EQ(backend.events()[1].source, "Child");
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(CoreAudio, APlayingClipEndsAfterItsLengthUnlessItLoops) {
  AudioSource& once = SourceOn("Root/Child", 0.5f, false);
  AudioSource& looping = SourceOn("Other", 0.5f, true);
  once.Play();
  looping.Play();
  // Four frames make 0.4 s, inside the clip, and two more make 0.6 s, past its end. Neither check
  // falls on the fifth frame, where float rounding could decide the result.
  Frames(4);
  EXPECT_TRUE(once.isPlaying());
  Frames(2);
  EXPECT_FALSE(once.isPlaying());
  EXPECT_TRUE(looping.isPlaying());
}

TEST_F(CoreAudio, ASourceStopsWhenItLeavesTheGame) {
  struct Case {
    const char* name;
    std::function<void()> leave;
  };
  const Case cases[] = {
      {"object hidden", [this] { Obj("Root/Child").SetActive(false); }},
      {"parent hidden", [this] { Obj("Root").SetActive(false); }},
      {"object destroyed", [this] { scene().Destroy(Obj("Root/Child")); }},
      {"parent destroyed", [this] { scene().Destroy(Obj("Root")); }},
      {"scene reloaded", [this] { engine.scenes().Load(kSceneName); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.scenes().Load(kSceneName);
    Frames(1);
    // A looping clip of 10 s can't end by itself within one frame, so the Stop must come from the
    // leave action.
    AudioSource& playing = SourceOn("Root/Child", 10.0f, true);
    SourceOn("Root/Child");  // never played: nothing to stop
    playing.Play();
    // Cleared after Play, so the Stop is the only event expected in the list.
    backend.Clear();
    c.leave();
    // Destroying and reloading take effect within the frame. The frame also gives a hidden source
    // the chance to send a second Stop, which the size check would catch.
    Frames(1);
    ASSERT_EQ(backend.events().size(), 1u);
    EXPECT_EQ(backend.events()[0].kind, Kind::Stop);
    EXPECT_EQ(backend.events()[0].source, "Child");
  }
}

TEST_F(CoreAudio, AnyListenerEnabledFollowsTheListeners) {
  EXPECT_FALSE(AnyListenerEnabled(scene()));
  AudioListener& ears = Obj("Root/Child").AddComponent<AudioListener>();
  EXPECT_TRUE(AnyListenerEnabled(scene()));
  ears.enabled = false;
  EXPECT_FALSE(AnyListenerEnabled(scene()));
  Obj("Other").AddComponent<AudioListener>();
  EXPECT_TRUE(AnyListenerEnabled(scene()));
  Obj("Other").SetActive(false);
  EXPECT_FALSE(AnyListenerEnabled(scene()));
  // The other listener is still on a hidden object, so from here the answer depends on ears alone.
  // Its own enabled flag isn't enough while its parent is hidden.
  ears.enabled = true;
  Obj("Root").SetActive(false);
  EXPECT_FALSE(AnyListenerEnabled(scene()));
  Obj("Root").SetActive(true);
  EXPECT_TRUE(AnyListenerEnabled(scene()));
  scene().Destroy(Obj("Root"));
  Frames(1);
  EXPECT_FALSE(AnyListenerEnabled(scene()));  // a destroyed listener is forgotten
}

TEST_F(CoreAudio, TheEngineTellsTheBackendEveryFrameWhetherAnyoneListens) {
  Frames(1);
  EXPECT_FALSE(backend.listening());
  AudioListener& ears = Obj("Other").AddComponent<AudioListener>();
  EXPECT_FALSE(backend.listening());  // told once per frame, not on every change
  Frames(1);
  EXPECT_TRUE(backend.listening());

  AudioSource& s = SourceOn("Root/Child");
  s.Play();
  EXPECT_TRUE(backend.events().back().heard);
  ears.enabled = false;
  Frames(1);
  EXPECT_FALSE(backend.listening());
  // The clip is only 0.1 s in, yet playing it again must record a new event: the previous one was
  // heard, so without a new one the next check would fail.
  s.Play();
  EXPECT_FALSE(backend.events().back().heard);

  ears.enabled = true;
  Frames(1);
  EXPECT_TRUE(backend.listening());
  engine.scenes().Load(kSceneName);  // the rebuilt scene has no listener
  // The load lands at the end of the first frame, and the second runs wholly in the rebuilt scene.
  Frames(2);
  EXPECT_FALSE(backend.listening());
}

TEST(SamplesOnDemand, MadeOnceOnTheFirstAskWhicheverThreadsAsk) {
  std::atomic<int> calls{0};
  const SamplesOnDemand samples([&calls] {
    ++calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // long enough for the others to arrive
    return std::vector<int16_t>{1, -2, 3};
  });
  EXPECT_FALSE(samples.made());
  EXPECT_EQ(calls, 0);

  std::vector<const std::vector<int16_t>*> seen(8, nullptr);
  std::vector<std::thread> askers;
  // Each thread writes only its own element of a vector that is already full size, so no lock is
  // needed. The joins must come before the elements are read.
  for (size_t i = 0; i < seen.size(); ++i) askers.emplace_back([&, i] { seen[i] = &samples.samples(); });
  for (std::thread& t : askers) t.join();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(samples.made());
  for (const auto* s : seen) {
    // Equal addresses show that all askers got the same vector and not equal copies.
    ASSERT_EQ(s, seen.front());
    EXPECT_EQ(*s, (std::vector<int16_t>{1, -2, 3}));
  }
  samples.samples();
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace tg::test
