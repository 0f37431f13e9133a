#include "scene/sounds.h"

#include <memory>
#include <string>

namespace tagalong {
namespace {

// Made once per process and shared by every scene load.
tg::AudioClipRef Clip(std::string name, float seconds) {
  auto clip = std::make_shared<tg::AudioClip>();
  clip->name = std::move(name);
  clip->lengthSeconds = seconds;
  return clip;
}

}  // namespace

std::vector<tg::AudioClipRef> CoverTracks() {
  static const std::vector<tg::AudioClipRef> covers = {
      Clip("Cover_SunnyStreet", 32.0f), Clip("Cover_NeonAvenue", 28.0f), Clip("Cover_RushHour", 24.0f),
      Clip("Cover_ParkWalk", 36.0f),    Clip("Cover_Skyline", 30.0f),    Clip("Cover_Crosswalk", 26.0f),
  };
  return covers;
}

tg::AudioClipRef MenuMusic() {
  static const tg::AudioClipRef music = Clip("MenuMusic", 40.0f);
  return music;
}

}  // namespace tagalong
