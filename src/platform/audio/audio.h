#pragma once
// Audio sources and listeners; the backend (a mixer device, or a recorder in tests) plays them.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/game_object.h"

namespace tg {

// Mono 16-bit samples made the first time anyone asks for them, once: long music that is never
// heard (a headless run) costs neither the time to make it nor the memory to hold it. Any thread may
// ask; while one makes them, the others wait for the result.
class SamplesOnDemand {
 public:
  using Make = std::function<std::vector<int16_t>()>;
  explicit SamplesOnDemand(Make make) : make_(std::move(make)) {}
  SamplesOnDemand(const SamplesOnDemand&) = delete;
  SamplesOnDemand& operator=(const SamplesOnDemand&) = delete;

  const std::vector<int16_t>& samples() const;
  bool made() const { return made_.load(std::memory_order_acquire); }

 private:
  Make make_;
  mutable std::once_flag once_;
  mutable std::vector<int16_t> samples_;
  mutable std::atomic<bool> made_{false};
};

struct AudioClip {
  std::string name;
  int sampleRate = 44100;
  std::vector<float> samples;  // mono, -1..1; may be empty for a silent clip of the given length
  // Instead of `samples`, for long clips: made when a backend first needs them (lengthSeconds is
  // then the length they will have).
  std::shared_ptr<const SamplesOnDemand> onDemand;
  float lengthSeconds = 0.0f;
};
using AudioClipRef = std::shared_ptr<const AudioClip>;

class AudioSource;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void Play(const AudioSource& source, const AudioClip& clip, bool loop) = 0;
  virtual void Stop(const AudioSource& source) = 0;
  virtual void PlayOneShot(const AudioSource& source, const AudioClip& clip) = 0;
  // Whether any audio listener is enabled; with none, nothing is heard. Set every frame.
  virtual void SetListening(bool listening) = 0;
  // Holds everything playing where it is, and lets it go on; sources keep their state meanwhile.
  virtual void SetPaused(bool paused) = 0;
  // Whether the backend reads clips' samples (a recorder does not): samples made on demand are then
  // worth making ahead of the first play.
  virtual bool readsSamples() const { return false; }
};

class AudioSource : public Component {
 public:
  AudioClipRef clip;
  bool loop = false;
  float volume = 1.0f;

  // Plays clip from its start; does nothing while the source is inactive or disabled, or has no clip.
  void Play();
  void Stop();
  void PlayOneShot(const AudioClipRef& oneShot);
  bool isPlaying() const;

 protected:
  void OnRemoved() override { Stop(); }
  void OnActiveChanged(bool active) override {
    if (!active) Stop();
  }

 private:
  AudioBackend* backend() const;
  bool playing_ = false;
  double startedAt_ = 0.0;
};

class AudioListener : public Component {
 protected:
  void OnAdded() override;
  void OnRemoved() override;
};

// True when some listener of the scene is active and enabled.
bool AnyListenerEnabled(Scene& scene);

// Plays nothing and keeps nothing: for a run without a sound device, however long.
class SilentAudioBackend final : public AudioBackend {
 public:
  void Play(const AudioSource&, const AudioClip&, bool) override {}
  void Stop(const AudioSource&) override {}
  void PlayOneShot(const AudioSource&, const AudioClip&) override {}
  void SetListening(bool) override {}
  void SetPaused(bool) override {}
};

// Records what plays, and whether a listener could hear it then.
class RecordingAudioBackend final : public AudioBackend {
 public:
  struct Event {
    enum class Kind { Play, Stop, OneShot } kind;
    std::string source;  // the source's object name
    std::string clip;
    bool heard;
  };
  void Play(const AudioSource& source, const AudioClip& clip, bool loop) override;
  void Stop(const AudioSource& source) override;
  void PlayOneShot(const AudioSource& source, const AudioClip& clip) override;
  void SetListening(bool listening) override { listening_ = listening; }
  void SetPaused(bool paused) override {
    paused_ = paused;
    ++pauseChanges_;
  }

  bool listening() const { return listening_; }
  bool paused() const { return paused_; }
  int pauseChanges() const { return pauseChanges_; }
  const std::vector<Event>& events() const { return events_; }
  void Clear() { events_.clear(); }

 private:
  bool listening_ = false;
  bool paused_ = false;
  int pauseChanges_ = 0;
  std::vector<Event> events_;
};

}  // namespace tg
