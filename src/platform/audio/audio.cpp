/*
 * Keeps each source's playing state and forwards starts and stops to the engine's backend. The
 * backend may be null, and the state then behaves the same, since isPlaying works from the game
 * clock and hears nothing back from the backend.
 */
#include "platform/audio/audio.h"

#include "platform/core/engine.h"
#include "platform/core/scene.h"

namespace tg {

const std::vector<int16_t>& SamplesOnDemand::samples() const {
  // If make_ throws, the flag stays unset and the next caller tries again.
  std::call_once(once_, [this] {
    samples_ = make_();
    // Set after samples_ is filled, so a thread that sees made() true also sees the samples.
    made_.store(true, std::memory_order_release);
  });
  return samples_;
}

AudioBackend* AudioSource::backend() const { return engine().services().audio; }

void AudioSource::Play() {
  if (!clip || !isActiveAndEnabled()) return;
  playing_ = true;
  startedAt_ = engine().time().time;
  if (auto* b = backend()) b->Play(*this, *clip, loop);
}

void AudioSource::Stop() {
  if (!playing_) return;
  playing_ = false;
  if (auto* b = backend()) b->Stop(*this);
}

void AudioSource::PlayOneShot(const AudioClipRef& oneShot) {
  // Leaves playing_ alone, so isPlaying does not report one-shots.
  if (!oneShot || !isActiveAndEnabled()) return;
  if (auto* b = backend()) b->PlayOneShot(*this, *oneShot);
}

bool AudioSource::isPlaying() const {
  if (!playing_ || !clip) return false;
  // A clip of 2.5 seconds started at 10.0 reads as playing until 12.5. Game time stops during a
  // pause, so a paused clip does not run out.
  return loop || engine().time().time - startedAt_ < clip->lengthSeconds;
}

void AudioListener::OnAdded() { scene().Register<AudioListener>(this); }
void AudioListener::OnRemoved() { scene().Unregister<AudioListener>(this); }

bool AnyListenerEnabled(Scene& scene) {
  bool any = false;
  scene.ForEach<AudioListener>([&](AudioListener& l) { any = any || l.isActiveAndEnabled(); });
  return any;
}

void RecordingAudioBackend::Play(const AudioSource& source, const AudioClip& clip, bool) {
  events_.push_back({Event::Kind::Play, source.gameObject().name(), clip.name, listening_});
}
void RecordingAudioBackend::Stop(const AudioSource& source) {
  events_.push_back({Event::Kind::Stop, source.gameObject().name(), "", listening_});
}
void RecordingAudioBackend::PlayOneShot(const AudioSource& source, const AudioClip& clip) {
  events_.push_back({Event::Kind::OneShot, source.gameObject().name(), clip.name, listening_});
}

}  // namespace tg
