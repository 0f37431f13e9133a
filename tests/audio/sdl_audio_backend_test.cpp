// The SDL_mixer backend on the dummy and disk drivers: channels per source, one-shots on top, muting.
#include "desktop/sdl_audio_backend.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace tg::test {
namespace {

// Restores an environment variable when the test ends.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_.empty())
      unsetenv(name_.c_str());
    else
      setenv(name_.c_str(), old_.c_str(), 1);
  }

 private:
  std::string name_;
  std::string old_;
};

AudioClipRef Tone(const char* name, float seconds, float hz = 440.0f) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->sampleRate = 22050;
  clip->lengthSeconds = seconds;
  clip->samples.resize(static_cast<size_t>(seconds * 22050.0f));
  for (size_t i = 0; i < clip->samples.size(); ++i) {
    clip->samples[i] = 0.5f * std::sin(6.2831853f * hz * static_cast<float>(i) / 22050.0f);
  }
  return clip;
}

// A square wave of +-level made on demand, counting how often it is made.
AudioClipRef OnDemandSquare(const char* name, float seconds, int16_t level, std::atomic<int>* made) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->sampleRate = 22050;
  clip->lengthSeconds = seconds;
  const auto count = static_cast<size_t>(seconds * 22050.0f);
  clip->onDemand = std::make_shared<const SamplesOnDemand>([count, level, made] {
    ++*made;
    std::vector<int16_t> v(count);
    for (size_t i = 0; i < count; ++i) v[i] = (i / 50) % 2 ? level : static_cast<int16_t>(-level);
    return v;
  });
  return clip;
}

void Wait(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

class SdlAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    backend = SdlAudioBackend::Open(&error);
    ASSERT_NE(backend, nullptr) << error;
    a.clip = Tone("A", 0.3f);
    b.clip = Tone("B", 0.3f, 660.0f);
  }

  ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
  std::unique_ptr<SdlAudioBackend> backend;
  AudioSource a, b;  // the backend only needs their identity
};

TEST_F(SdlAudio, SourcesPlayOnTheirOwnChannelsAndStopIndependently) {
  backend->Play(a, *a.clip, /*loop=*/true);
  backend->Play(b, *b.clip, /*loop=*/false);
  EXPECT_TRUE(backend->IsPlaying(a));
  EXPECT_TRUE(backend->IsPlaying(b));

  backend->Stop(a);
  EXPECT_FALSE(backend->IsPlaying(a));
  EXPECT_TRUE(backend->IsPlaying(b));

  // Past the clip's end the looping source still plays, the other has finished.
  backend->Play(a, *a.clip, true);
  Wait(0.6);
  EXPECT_TRUE(backend->IsPlaying(a));
  EXPECT_FALSE(backend->IsPlaying(b));

  backend->Stop(b);  // already finished: harmless
  backend->Stop(a);
  EXPECT_FALSE(backend->IsPlaying(a));
}

TEST_F(SdlAudio, OneShotsSoundOnTopWithoutCuttingTheSourceClip) {
  const AudioClipRef blip = Tone("Blip", 0.1f, 1200.0f);
  backend->Play(a, *a.clip, true);
  for (int i = 0; i < 20; ++i) backend->PlayOneShot(a, *blip);  // more than the starting channels
  backend->PlayOneShot(b, *blip);
  EXPECT_TRUE(backend->IsPlaying(a));
  EXPECT_FALSE(backend->IsPlaying(b));
  EXPECT_EQ(backend->PlayingOneShots(), 21);

  // Stopping the source leaves its one-shots alone.
  backend->Stop(a);
  EXPECT_EQ(backend->PlayingOneShots(), 21);
  Wait(0.4);
  EXPECT_EQ(backend->PlayingOneShots(), 0);
  // Both clips are converted once, however often they were played.
  EXPECT_EQ(backend->cachedClips(), 2u);
}

TEST_F(SdlAudio, ManySourcesGrowTheMixerAndFinishedChannelsAreReused) {
  std::vector<AudioSource> many(40);
  for (auto& s : many) backend->Play(s, *b.clip, false);
  for (auto& s : many) EXPECT_TRUE(backend->IsPlaying(s));
  backend->Play(a, *a.clip, false);
  backend->Play(a, *a.clip, false);
  EXPECT_TRUE(backend->IsPlaying(a));
  Wait(0.5);
  for (auto& s : many) EXPECT_FALSE(backend->IsPlaying(s));
  backend->Play(a, *a.clip, true);
  EXPECT_TRUE(backend->IsPlaying(a));
}

TEST_F(SdlAudio, ClipsWithoutSamplesOrLengthAreHandled) {
  auto silent = std::make_shared<AudioClip>();
  silent->name = "Silent";
  silent->sampleRate = 22050;
  silent->lengthSeconds = 0.2f;  // no samples: silence of that length
  auto empty = std::make_shared<AudioClip>();
  empty->name = "Empty";

  backend->Play(a, *silent, false);
  EXPECT_TRUE(backend->IsPlaying(a));
  backend->Play(b, *empty, true);
  EXPECT_FALSE(backend->IsPlaying(b));
  backend->PlayOneShot(b, *empty);
  EXPECT_EQ(backend->PlayingOneShots(), 0);
  backend->Stop(b);
}

TEST_F(SdlAudio, ClipsMadeOnDemandAreMadeOnTheFirstPlayOnly) {
  std::atomic<int> made{0};
  const AudioClipRef clip = OnDemandSquare("OnDemand", 0.2f, 8000, &made);
  EXPECT_EQ(made, 0);
  backend->Play(a, *clip, false);
  EXPECT_EQ(made, 1);
  EXPECT_TRUE(backend->IsPlaying(a));
  backend->PlayOneShot(b, *clip);
  backend->Play(a, *clip, false);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(backend->cachedClips(), 1u);
  Wait(0.5);
  EXPECT_FALSE(backend->IsPlaying(a));
  EXPECT_EQ(backend->PlayingOneShots(), 0);
}

TEST_F(SdlAudio, NotListeningMutesWhileChannelsKeepRunning) {
  EXPECT_FALSE(backend->listening());
  backend->SetListening(true);
  backend->Play(a, *a.clip, true);
  backend->SetListening(false);
  EXPECT_FALSE(backend->listening());
  EXPECT_TRUE(backend->IsPlaying(a));
  backend->SetListening(true);
  EXPECT_TRUE(backend->listening());
  EXPECT_TRUE(backend->IsPlaying(a));
}

TEST(SdlAudioOpen, MissingDeviceGivesNullAndAReason) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
  std::string error;
  EXPECT_EQ(SdlAudioBackend::Open(&error), nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(SdlAudioBackend::Open(nullptr), nullptr);
}

TEST(SdlAudioOpen, OnlyOneBackendAtATimeAndReopenAfterClose) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  std::string error;
  auto first = SdlAudioBackend::Open(&error);
  ASSERT_NE(first, nullptr) << error;
  EXPECT_EQ(SdlAudioBackend::Open(&error), nullptr);
  EXPECT_FALSE(error.empty());
  first.reset();
  EXPECT_NE(SdlAudioBackend::Open(&error), nullptr) << error;
}

// The disk driver writes the mix to a file, read back as the device's 16-bit mono samples.
class SdlAudioDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    backend = SdlAudioBackend::Open(&error);
    ASSERT_NE(backend, nullptr) << error;
    ASSERT_EQ(backend->channels(), 1);
  }
  // What was written so far, in samples.
  size_t Written() const {
    std::ifstream probe(file, std::ios::binary | std::ios::ate);
    return static_cast<size_t>(probe.tellg()) / sizeof(int16_t);
  }
  // Closes the device and reads the whole mix.
  std::vector<int16_t> Mix() {
    backend.reset();
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> pcm(bytes.size() / sizeof(int16_t));
    std::memcpy(pcm.data(), bytes.data(), pcm.size() * sizeof(int16_t));
    return pcm;
  }

  testing::TempDir dir;
  const std::string file = dir.path() / "mix.raw";
  ScopedEnv driver{"SDL_AUDIODRIVER", "disk"};
  ScopedEnv out{"SDL_DISKAUDIOFILE", file.c_str()};
  std::unique_ptr<SdlAudioBackend> backend;
};

// Sound is there while listening and gone while not.
TEST_F(SdlAudioDisk, MixIsAudibleOnlyWhileListening) {
  AudioSource source;
  source.clip = Tone("Loop", 0.25f);
  backend->SetListening(true);
  backend->Play(source, *source.clip, true);
  Wait(0.5);
  backend->SetListening(false);
  Wait(0.1);  // let the unmuted buffers in flight drain
  const size_t mutedFrom = Written();
  Wait(0.4);
  const std::vector<int16_t> pcm = Mix();
  ASSERT_GT(pcm.size(), mutedFrom + 2000);

  auto peak = [&](size_t from, size_t to) {
    int p = 0;
    for (size_t i = from; i < to; ++i) p = std::max(p, std::abs(static_cast<int>(pcm[i])));
    return p;
  };
  EXPECT_GT(peak(0, mutedFrom), 8000);  // a 0.5 tone at full volume
  EXPECT_EQ(peak(mutedFrom, pcm.size()), 0);
}

// Samples made on demand reach the mix as they are.
TEST_F(SdlAudioDisk, ClipsMadeOnDemandAreHeardUnchanged) {
  std::atomic<int> made{0};
  AudioSource source;
  source.clip = OnDemandSquare("Square", 0.25f, 8000, &made);
  backend->SetListening(true);
  backend->Play(source, *source.clip, true);
  Wait(0.4);
  const std::vector<int16_t> pcm = Mix();
  ASSERT_GT(pcm.size(), 2000u);
  const auto count = [&](int16_t v) { return std::count(pcm.begin(), pcm.end(), v); };
  // Nothing but the square and the silence before it.
  EXPECT_EQ(count(8000) + count(-8000) + count(0), static_cast<long>(pcm.size()));
  EXPECT_GT(count(8000), 1000);
  EXPECT_GT(count(-8000), 1000);
}

}  // namespace
}  // namespace tg::test
