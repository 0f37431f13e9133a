#include "desktop/sdl_audio_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace tg {
namespace {

// Our clips are made at 22050 Hz; mixing at that rate needs no resampling. SDL converts to the hardware.
constexpr int kFrequency = 22050;
constexpr int kDeviceChannels = 1;  // nothing is panned; mono halves the converted clips
constexpr int kChunkFrames = 512;
constexpr int kInitialChannels = 16;

bool g_open = false;

}  // namespace

// A clip in the device format. The pointer key alone could be reused by a later clip at the same
// address, so the cache entry also remembers what the clip looked like.
struct SdlAudioBackend::Chunk {
  std::string name;
  int sampleRate = 0;
  const float* samples = nullptr;
  size_t sampleCount = 0;
  const SamplesOnDemand* onDemand = nullptr;
  float lengthSeconds = 0.0f;
  AudioClipRef keepAlive;  // held when the clip's owner is known, so its address stays ours
  // Samples already in the device's format are played where they are, kept alive by this.
  std::shared_ptr<const SamplesOnDemand> borrowed;
  std::vector<Uint8> data;
  Mix_Chunk chunk{};

  bool Matches(const AudioClip& clip) const {
    return clip.sampleRate == sampleRate && clip.samples.data() == samples && clip.samples.size() == sampleCount &&
           clip.onDemand.get() == onDemand && clip.lengthSeconds == lengthSeconds && clip.name == name;
  }
  bool empty() const { return chunk.alen == 0; }
};

namespace {

// Converts mono samples of the given SDL format and rate to the device's; empty when SDL cannot.
std::vector<Uint8> Convert(const void* in, size_t bytes, SDL_AudioFormat inFormat, int inRate, SDL_AudioFormat format,
                           int channels, int frequency) {
  std::vector<Uint8> out;
  SDL_AudioStream* stream = SDL_NewAudioStream(inFormat, 1, inRate, format, static_cast<Uint8>(channels), frequency);
  if (!stream) return out;
  if (SDL_AudioStreamPut(stream, in, static_cast<int>(bytes)) == 0 && SDL_AudioStreamFlush(stream) == 0) {
    out.resize(static_cast<size_t>(SDL_AudioStreamAvailable(stream)));
    const int got = SDL_AudioStreamGet(stream, out.data(), static_cast<int>(out.size()));
    out.resize(static_cast<size_t>(std::max(got, 0)));
  }
  SDL_FreeAudioStream(stream);
  return out;
}

}  // namespace

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(std::string* error) {
  auto fail = [&](std::string why) -> std::unique_ptr<SdlAudioBackend> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (g_open) return fail("an audio backend is already open");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(std::string("no audio: ") + SDL_GetError());
  // No format changes allowed: SDL converts to whatever the hardware wants, and our chunks stay exact.
  if (Mix_OpenAudioDevice(kFrequency, AUDIO_S16SYS, kDeviceChannels, kChunkFrames, nullptr, 0) != 0) {
    std::string why = std::string("no audio device: ") + Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return fail(std::move(why));
  }
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  if (Mix_QuerySpec(&frequency, &format, &channels) == 0) {
    std::string why = std::string("audio device not usable: ") + Mix_GetError();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return fail(std::move(why));
  }
  g_open = true;
  return std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend(frequency, format, channels));
}

SdlAudioBackend::SdlAudioBackend(int frequency, uint16_t format, int channels)
    : frequency_(frequency), format_(format), channels_(channels) {
  Mix_AllocateChannels(kInitialChannels);
  mixerChannels_.resize(kInitialChannels);
  Mix_MasterVolume(0);
}

SdlAudioBackend::~SdlAudioBackend() {
  // Chunks must outlive every channel that plays them.
  Mix_HaltChannel(-1);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  g_open = false;
}

Mix_Chunk* SdlAudioBackend::ChunkFor(const AudioClip& clip) {
  auto it = chunks_.find(&clip);
  if (it != chunks_.end()) {
    if (it->second->Matches(clip)) return it->second->empty() ? nullptr : &it->second->chunk;
    // A different clip now lives at this address: drop the stale chunk once nothing plays it.
    Mix_Chunk* stale = &it->second->chunk;
    for (int ch = 0; ch < static_cast<int>(mixerChannels_.size()); ++ch) {
      if (Mix_GetChunk(ch) == stale) Mix_HaltChannel(ch);
    }
    chunks_.erase(it);
  }

  auto entry = std::make_unique<Chunk>();
  entry->name = clip.name;
  entry->sampleRate = clip.sampleRate;
  entry->samples = clip.samples.data();
  entry->sampleCount = clip.samples.size();
  entry->onDemand = clip.onDemand.get();
  entry->lengthSeconds = clip.lengthSeconds;

  const int inRate = clip.sampleRate > 0 ? clip.sampleRate : frequency_;
  if (clip.onDemand) {
    const std::vector<int16_t>& pcm = clip.onDemand->samples();
    if (format_ == AUDIO_S16SYS && channels_ == 1 && inRate == frequency_) {
      entry->borrowed = clip.onDemand;
      entry->chunk.abuf = reinterpret_cast<Uint8*>(const_cast<int16_t*>(pcm.data()));  // SDL_mixer only reads it
      entry->chunk.alen = static_cast<Uint32>(pcm.size() * sizeof(int16_t));
    } else {
      entry->data =
          Convert(pcm.data(), pcm.size() * sizeof(int16_t), AUDIO_S16SYS, inRate, format_, channels_, frequency_);
    }
  } else {
    std::vector<float> mono;
    if (clip.samples.empty() && clip.lengthSeconds > 0.0f) {
      mono.assign(static_cast<size_t>(std::lround(clip.lengthSeconds * static_cast<float>(inRate))), 0.0f);
    } else {
      // Clips are loud up to 1.0; clamp what is outside.
      mono.resize(clip.samples.size());
      std::transform(clip.samples.begin(), clip.samples.end(), mono.begin(),
                     [](float s) { return std::clamp(s, -1.0f, 1.0f); });
    }
    if (!mono.empty())
      entry->data =
          Convert(mono.data(), mono.size() * sizeof(float), AUDIO_F32SYS, inRate, format_, channels_, frequency_);
  }
  if (!entry->borrowed) {
    entry->chunk.abuf = entry->data.data();
    entry->chunk.alen = static_cast<Uint32>(entry->data.size());
  }
  entry->chunk.allocated = 0;
  entry->chunk.volume = MIX_MAX_VOLUME;

  Chunk& stored = *(chunks_[&clip] = std::move(entry));
  return stored.empty() ? nullptr : &stored.chunk;
}

int SdlAudioBackend::IdleChannel() {
  for (int ch = 0; ch < static_cast<int>(mixerChannels_.size()); ++ch) {
    if (mixerChannels_[ch].use == Use::Free) return ch;
  }
  // A channel whose sound has ended can be taken back; a source that finished its clip loses nothing.
  for (int ch = 0; ch < static_cast<int>(mixerChannels_.size()); ++ch) {
    if (!Mix_Playing(ch)) {
      Release(ch);
      return ch;
    }
  }
  const int first = static_cast<int>(mixerChannels_.size());
  const int count = Mix_AllocateChannels(first * 2);
  mixerChannels_.resize(static_cast<size_t>(std::max(count, first)));
  return count > first ? first : -1;
}

void SdlAudioBackend::Release(int channel) {
  Channel& c = mixerChannels_[static_cast<size_t>(channel)];
  if (c.use == Use::Source) sourceChannels_.erase(c.owner);
  c = Channel{};
}

int SdlAudioBackend::SourceChannel(const AudioSource& source) {
  if (auto it = sourceChannels_.find(&source); it != sourceChannels_.end()) return it->second;
  const int ch = IdleChannel();
  if (ch < 0) return -1;
  mixerChannels_[static_cast<size_t>(ch)] = Channel{Use::Source, &source};
  sourceChannels_[&source] = ch;
  return ch;
}

int SdlAudioBackend::Volume(const AudioSource& source) {
  return static_cast<int>(std::lround(std::clamp(source.volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

void SdlAudioBackend::Play(const AudioSource& source, const AudioClip& clip, bool loop) {
  Mix_Chunk* chunk = ChunkFor(clip);
  if (source.clip.get() == &clip) chunks_[&clip]->keepAlive = source.clip;
  const int ch = SourceChannel(source);
  if (ch < 0) return;
  if (!chunk) {
    Mix_HaltChannel(ch);  // a clip with no length: the source is quiet
    return;
  }
  Mix_Volume(ch, Volume(source));
  Mix_PlayChannel(ch, chunk, loop ? -1 : 0);
}

void SdlAudioBackend::Stop(const AudioSource& source) {
  auto it = sourceChannels_.find(&source);
  if (it == sourceChannels_.end()) return;
  const int ch = it->second;
  Mix_HaltChannel(ch);
  Release(ch);
}

void SdlAudioBackend::PlayOneShot(const AudioSource& source, const AudioClip& clip) {
  Mix_Chunk* chunk = ChunkFor(clip);
  if (!chunk) return;
  const int ch = IdleChannel();
  if (ch < 0) return;
  mixerChannels_[static_cast<size_t>(ch)] = Channel{Use::OneShot, &source};
  Mix_Volume(ch, Volume(source));
  Mix_PlayChannel(ch, chunk, 0);
}

void SdlAudioBackend::SetListening(bool listening) {
  if (listening == listening_) return;
  listening_ = listening;
  Mix_MasterVolume(listening ? MIX_MAX_VOLUME : 0);
}

void SdlAudioBackend::SetPaused(bool paused) {
  if (paused)
    Mix_Pause(-1);
  else
    Mix_Resume(-1);
}

bool SdlAudioBackend::IsPlaying(const AudioSource& source) const {
  auto it = sourceChannels_.find(&source);
  return it != sourceChannels_.end() && Mix_Playing(it->second);
}

int SdlAudioBackend::PlayingOneShots() const {
  int n = 0;
  for (int ch = 0; ch < static_cast<int>(mixerChannels_.size()); ++ch) {
    if (mixerChannels_[static_cast<size_t>(ch)].use == Use::OneShot && Mix_Playing(ch)) ++n;
  }
  return n;
}

}  // namespace tg
