#pragma once
// The game's sounds, synthesized in code (22050 Hz mono) and shared by every scene load. The effects
// are made with the clips; the music's samples (16-bit) only when something first needs them, so a
// run that plays no sound never makes them.
#include <vector>

#include "platform/audio/audio.h"

namespace tagalong {

// The cover tracks the playlist is drawn from: six seamless loops of 24 to 36 s.
std::vector<tg::AudioClipRef> CoverTracks();
// The calm menu loop.
tg::AudioClipRef MenuMusic();
// A short bright blip for touching a pedestrian.
tg::AudioClipRef EncounterSound();
// The shimmering fanfare of the platinum CD.
tg::AudioClipRef PlatinumCdSound();
// Three rising bell pings: coins reaching the wallet.
tg::AudioClipRef CoinsSound();

// Makes the clips above. With `withMusic` (for a backend that will play them) it also makes the
// menu music's samples before it returns, and starts making the covers' on a thread of their own,
// one after the other, long before a game plays the first of them. Safe to call again.
void PrepareSounds(bool withMusic);

// Every sound made afresh, the music's samples included, apart from the clips above: what a first
// synthesis costs, for measuring it.
std::vector<tg::AudioClipRef> MakeAllSounds();
}  // namespace tagalong
