// The synthesized music and effects: distinct, well-formed clips that loop cleanly and are made once,
// the music's samples only on demand.
#include "scene/sounds.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "menu/buttons_scripts.h"
#include "persistence/progress_keys.h"
#include "persistence/safe_prefs.h"
#include "platform/nav/nav_world.h"
#include "platform/services/headless_services.h"
#include "scene/low_poly_city_demo.h"

namespace tagalong::testing {
namespace {

float Peak(const std::vector<float>& v, size_t from, size_t to) {
  float p = 0.0f;
  for (size_t i = from; i < to; ++i) p = std::max(p, std::fabs(v[i]));
  return p;
}

float Rms(const std::vector<float>& v, size_t from, size_t to) {
  double sum = 0.0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(v[i]) * v[i];
  return static_cast<float>(std::sqrt(sum / static_cast<double>(to - from)));
}

// A clip's samples as floats, whichever way it keeps them (making them if they are made on demand).
std::vector<float> Samples(const tg::AudioClip& clip) {
  if (!clip.onDemand) return clip.samples;
  const std::vector<int16_t>& pcm = clip.onDemand->samples();
  std::vector<float> v(pcm.size());
  std::transform(pcm.begin(), pcm.end(), v.begin(), [](int16_t s) { return static_cast<float>(s) / 32767.0f; });
  return v;
}

// Well-formed: samples at the declared rate and length, loud enough, never past full scale.
void ExpectWellFormed(const tg::AudioClip& clip) {
  SCOPED_TRACE(clip.name);
  EXPECT_EQ(clip.sampleRate, 22050);
  const std::vector<float> v = Samples(clip);
  ASSERT_FALSE(v.empty());
  EXPECT_NEAR(clip.lengthSeconds, static_cast<float>(v.size()) / 22050.0f, 1e-6f);
  EXPECT_TRUE(std::all_of(v.begin(), v.end(), [](float s) { return std::isfinite(s); }));
  EXPECT_LE(Peak(v, 0, v.size()), 1.0f);
  EXPECT_GT(Rms(v, 0, v.size()), 0.05f);
}

// Played looped, the end runs into the start like any other pair of samples, with no fade or gap.
void ExpectSeamless(const tg::AudioClip& clip) {
  SCOPED_TRACE(clip.name);
  const std::vector<float> v = Samples(clip);
  std::vector<float> steps(v.size() - 1);
  for (size_t i = 0; i + 1 < v.size(); ++i) steps[i] = std::fabs(v[i + 1] - v[i]);
  std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() * 995 / 1000), steps.end());
  const float usualStep = steps[steps.size() * 995 / 1000];
  EXPECT_LE(std::fabs(v.front() - v.back()), usualStep);

  const size_t edge = 22050 / 20;  // 50 ms at each end
  const float overall = Rms(v, 0, v.size());
  EXPECT_GT(Rms(v, 0, edge), 0.1f * overall);
  EXPECT_GT(Rms(v, v.size() - edge, v.size()), 0.1f * overall);
}

TEST(Sounds, CoverTracksAreSixDistinctSeamlessLoops) {
  const std::vector<tg::AudioClipRef> covers = CoverTracks();
  ASSERT_EQ(covers.size(), 6u);
  std::set<std::string> names;
  std::set<size_t> lengths;
  for (const tg::AudioClipRef& c : covers) {
    ASSERT_NE(c, nullptr);
    names.insert(c->name);
    ASSERT_NE(c->onDemand, nullptr);  // long music is made when first needed, not with the clip
    EXPECT_TRUE(c->samples.empty());
    lengths.insert(c->onDemand->samples().size());
    EXPECT_GE(c->lengthSeconds, 20.0f) << c->name;
    EXPECT_LE(c->lengthSeconds, 40.0f) << c->name;
    ExpectWellFormed(*c);
    ExpectSeamless(*c);
  }
  EXPECT_EQ(names.size(), 6u);
  EXPECT_EQ(lengths.size(), 6u);  // tempos differ, so no two loops last the same
  EXPECT_EQ(names.count("MenuMusic"), 0u);
}

TEST(Sounds, MenuMusicIsACalmSeamlessLoop) {
  const tg::AudioClipRef music = MenuMusic();
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->name, "MenuMusic");
  EXPECT_NE(music->onDemand, nullptr);
  EXPECT_GE(music->lengthSeconds, 20.0f);
  ExpectWellFormed(*music);
  ExpectSeamless(*music);
}

TEST(Sounds, EffectsAreShortAndEndInSilence) {
  struct Case {
    tg::AudioClipRef clip;
    float minSeconds, maxSeconds;
  };
  const std::vector<Case> cases = {{EncounterSound(), 0.1f, 0.25f}, {PlatinumCdSound(), 1.2f, 2.0f}};
  std::set<std::string> names;
  for (const Case& c : cases) {
    ASSERT_NE(c.clip, nullptr);
    ExpectWellFormed(*c.clip);
    EXPECT_GE(c.clip->lengthSeconds, c.minSeconds) << c.clip->name;
    EXPECT_LE(c.clip->lengthSeconds, c.maxSeconds) << c.clip->name;
    // Played once: starts and ends without a click.
    const std::vector<float> v = Samples(*c.clip);
    EXPECT_LT(std::fabs(v.front()), 0.01f) << c.clip->name;
    EXPECT_LT(Peak(v, v.size() - 10, v.size()), 0.01f) << c.clip->name;
    names.insert(c.clip->name);
  }
  for (const tg::AudioClipRef& c : CoverTracks()) names.insert(c->name);
  names.insert(MenuMusic()->name);
  EXPECT_EQ(names.size(), 9u);  // every clip has a name of its own
}

TEST(Sounds, ClipsAreMadeOnceAndSharedBetweenCalls) {
  const std::vector<tg::AudioClipRef> first = CoverTracks();
  const std::vector<tg::AudioClipRef> second = CoverTracks();
  EXPECT_EQ(first, second);  // the same objects, not equal copies
  EXPECT_EQ(MenuMusic(), MenuMusic());
  EXPECT_EQ(EncounterSound(), EncounterSound());
  EXPECT_EQ(PlatinumCdSound(), PlatinumCdSound());
}

// For a backend that plays them, the menu music is made before the scene goes on and the covers
// follow on their own thread.
TEST(Sounds, PreparedMusicIsMadeAheadOfItsFirstPlay) {
  PrepareSounds(/*withMusic=*/true);
  EXPECT_TRUE(MenuMusic()->onDemand->made());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (const tg::AudioClipRef& c : CoverTracks()) {
    while (!c->onDemand->made() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(c->onDemand->made()) << c->name;
  }
  PrepareSounds(true);  // again: nothing more to do
}

// A backend that plays samples, noting whether each clip's were made by the time it was played.
class SampleReadingBackend final : public tg::AudioBackend {
 public:
  void Play(const tg::AudioSource&, const tg::AudioClip& clip, bool) override {
    played.push_back({clip.name, !clip.onDemand || clip.onDemand->made()});
  }
  void Stop(const tg::AudioSource&) override {}
  void PlayOneShot(const tg::AudioSource&, const tg::AudioClip&) override {}
  void SetListening(bool) override {}
  void SetPaused(bool) override {}
  bool readsSamples() const override { return true; }

  std::vector<std::pair<std::string, bool>> played;
};

TEST(Sounds, TheSceneHasItsMusicAndItsNavigationMeshBeforeItsFirstFrame) {
  ButtonsScripts::ResetStatics();
  tg::HeadlessServices doubles;
  SampleReadingBackend audio;
  tg::Services services = doubles.services();
  services.audio = &audio;
  {
    tg::Engine engine(services, 7);
    CityModules modules(engine);
    RegisterLowPolyCityDemo(engine.scenes(), {});
    SafePrefs::SetInt(keys::GDPR, 1);
    doubles.http.RespondNext(200, "");
    engine.scenes().Load(kCityScene);
    engine.RunFrame(1.0f / 60.0f);
    EXPECT_TRUE(MenuMusic()->onDemand->made());
    EXPECT_NE(engine.module<tg::NavWorld>()->mesh(), nullptr);
    for (int i = 0; i < 300 && audio.played.empty(); ++i) engine.RunFrame(1.0f / 60.0f);
    engine.Shutdown();
  }
  ButtonsScripts::ResetStatics();
  ASSERT_FALSE(audio.played.empty());
  for (const auto& [clip, ready] : audio.played) EXPECT_TRUE(ready) << clip << " played before it was made";
}

// However often they are made, and on whichever thread, the sounds are the same to the sample.
TEST(Sounds, FreshSoundsAreTheSameAsTheSharedOnes) {
  std::vector<tg::AudioClipRef> shared = CoverTracks();
  shared.insert(shared.end(), {MenuMusic(), EncounterSound(), PlatinumCdSound(), CoinsSound()});
  const std::vector<tg::AudioClipRef> fresh = MakeAllSounds();
  ASSERT_EQ(fresh.size(), shared.size());
  for (size_t i = 0; i < fresh.size(); ++i) {
    SCOPED_TRACE(shared[i]->name);
    EXPECT_NE(fresh[i], shared[i]);
    EXPECT_EQ(fresh[i]->name, shared[i]->name);
    EXPECT_EQ(fresh[i]->lengthSeconds, shared[i]->lengthSeconds);
    EXPECT_TRUE(Samples(*fresh[i]) == Samples(*shared[i]));
  }
}

}  // namespace
}  // namespace tagalong::testing
