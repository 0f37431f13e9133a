#pragma once
// Plays audio sources through SDL_mixer. Each source owns a mixer channel for its main clip;
// one-shots take any idle channel so they never cut the source's own clip.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio.h"

struct Mix_Chunk;

namespace tg {

class SdlAudioBackend final : public AudioBackend {
 public:
  // Null, with the reason in *error, when there is no usable audio device (the game then runs silent).
  // Only one backend can be open at a time; the mixer is process-wide.
  static std::unique_ptr<SdlAudioBackend> Open(std::string* error);
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  void Play(const AudioSource& source, const AudioClip& clip, bool loop) override;
  void Stop(const AudioSource& source) override;
  void PlayOneShot(const AudioSource& source, const AudioClip& clip) override;
  // Not listening mutes the whole mix; the channels keep running so sound resumes in place.
  void SetListening(bool listening) override;
  // Pauses every channel where it is; a clip started meanwhile plays.
  void SetPaused(bool paused) override;
  bool readsSamples() const override { return true; }

  bool listening() const { return listening_; }
  // Whether the source's main clip is still sounding (a finished non-looping clip is not).
  bool IsPlaying(const AudioSource& source) const;
  // One-shots still sounding, over all sources.
  int PlayingOneShots() const;
  // Clips converted to the device format (or, already in it, taken as they are) so far.
  size_t cachedClips() const { return chunks_.size(); }
  int frequency() const { return frequency_; }
  int channels() const { return channels_; }

 private:
  struct Chunk;
  enum class Use : uint8_t { Free, Source, OneShot };
  struct Channel {
    Use use = Use::Free;
    const AudioSource* owner = nullptr;
  };

  SdlAudioBackend(int frequency, uint16_t format, int channels);
  // The device-format chunk of clip, converted on first use; null for a clip with no length.
  Mix_Chunk* ChunkFor(const AudioClip& clip);
  int SourceChannel(const AudioSource& source);
  int IdleChannel();
  void Release(int channel);
  static int Volume(const AudioSource& source);

  int frequency_;
  uint16_t format_;
  int channels_;
  bool listening_ = false;
  std::unordered_map<const AudioClip*, std::unique_ptr<Chunk>> chunks_;
  std::unordered_map<const AudioSource*, int> sourceChannels_;
  std::vector<Channel> mixerChannels_;
};

}  // namespace tg
