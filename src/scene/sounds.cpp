#include "scene/sounds.h"

#include <atomic>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/core/threads.h"
#include "scene/songs.h"
#include "scene/synth.h"

namespace tagalong {
namespace {

using songs::Song;
using synth::kRate;

tg::AudioClipRef MakeClip(std::string name, std::vector<float> samples) {
  auto clip = std::make_shared<tg::AudioClip>();
  clip->name = std::move(name);
  clip->sampleRate = kRate;
  clip->lengthSeconds = static_cast<float>(samples.size()) / kRate;
  clip->samples = std::move(samples);
  return clip;
}

// Music is made into samples only on demand (see tg::SamplesOnDemand); its length is known up front.
tg::AudioClipRef MakeMusic(const Song& song) {
  auto clip = std::make_shared<tg::AudioClip>();
  clip->name = song.name;
  clip->sampleRate = kRate;
  clip->lengthSeconds = static_cast<float>(synth::LoopSamples(song.seconds)) / kRate;
  clip->onDemand = std::make_shared<const tg::SamplesOnDemand>([song] { return songs::Render(song); });
  return clip;
}

struct SoundSet {
  std::vector<tg::AudioClipRef> covers;
  tg::AudioClipRef menu, encounter, platinumCd, coins;
};

SoundSet MakeSounds() {
  synth::MakeTables();
  SoundSet set;
  for (const Song& song : songs::CoverSongs()) set.covers.push_back(MakeMusic(song));
  set.menu = MakeMusic(songs::MenuSong());
  set.encounter = MakeClip("EncounterSound", songs::Blip());
  set.platinumCd = MakeClip("PlatinumCdSound", songs::Fanfare());
  set.coins = MakeClip("CoinsSound", songs::Chime());
  return set;
}

// Made once per process and shared by every scene load.
const SoundSet& Sounds() {
  static const SoundSet sounds = MakeSounds();
  return sounds;
}

// Makes the covers' samples on a thread of its own, one after the other; at exit it stops after the
// one it is making.
class CoverMaker {
 public:
  explicit CoverMaker(const std::vector<tg::AudioClipRef>& covers) {
    if (!tg::kThreads) return;  // each cover is made when it is first played
    try {
      thread_ = std::thread([this, covers] {
        for (const tg::AudioClipRef& c : covers) {
          if (stop_.load()) return;
          c->onDemand->samples();
        }
      });
    } catch (const std::system_error&) {
      // No thread to be had: each cover is made when it is first played.
    }
  }
  ~CoverMaker() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
  }
  CoverMaker(const CoverMaker&) = delete;
  CoverMaker& operator=(const CoverMaker&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace

std::vector<tg::AudioClipRef> CoverTracks() { return Sounds().covers; }
tg::AudioClipRef MenuMusic() { return Sounds().menu; }
tg::AudioClipRef EncounterSound() { return Sounds().encounter; }
tg::AudioClipRef PlatinumCdSound() { return Sounds().platinumCd; }
tg::AudioClipRef CoinsSound() { return Sounds().coins; }

void PrepareSounds(bool withMusic) {
  const SoundSet& sounds = Sounds();
  if (!withMusic) return;
  sounds.menu->onDemand->samples();
  static CoverMaker covers(sounds.covers);
}

std::vector<tg::AudioClipRef> MakeAllSounds() {
  const SoundSet set = MakeSounds();
  std::vector<tg::AudioClipRef> all = set.covers;
  all.insert(all.end(), {set.menu, set.encounter, set.platinumCd, set.coins});
  for (const tg::AudioClipRef& c : all) {
    if (c->onDemand) c->onDemand->samples();
  }
  return all;
}

}  // namespace tagalong
