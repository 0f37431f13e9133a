#pragma once
#include <vector>

#include "platform/audio/audio.h"

namespace tagalong {

// The cover tracks the playlist is drawn from, and the menu music.
std::vector<tg::AudioClipRef> CoverTracks();
tg::AudioClipRef MenuMusic();

}  // namespace tagalong
