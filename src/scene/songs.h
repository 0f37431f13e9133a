#pragma once
// The game's music and jingles, written for the synthesiser: six covers and the menu loop, each a
// 16-bar song drawn from a seed over a chord progression, and three short effects.
#include <array>
#include <cstdint>
#include <vector>

#include "scene/synth.h"

namespace tagalong::songs {

enum class BassStyle { Eighths, Octaves, Syncopated, Halves };
enum class ChordStyle { Pad, Offbeat, Arpeggio };

struct Song {
  const char* name;
  double seconds;  // 16 bars of 4 beats
  int root;        // MIDI note of the key
  const std::array<int, 7>* scale;
  std::array<int, 4> progression;  // scale degrees, one chord a bar
  synth::Instrument lead, bass, chords;
  BassStyle bassStyle;
  ChordStyle chordStyle;
  const char* kick;  // 16 steps a bar, 'x' a hit
  const char* snare;
  const char* hat;
  float leadLevel, bassLevel, chordLevel, drumLevel;  // loudness (RMS) of each part before the master
  bool echo;
  uint32_t seed;
};

std::vector<Song> CoverSongs();
Song MenuSong();
// The whole loop, as 16-bit samples at synth::kRate.
std::vector<int16_t> Render(const Song& s);

// A short bright blip for touching a pedestrian.
std::vector<float> Blip();
// Three rising bell pings: coins reaching the wallet.
std::vector<float> Chime();
// The shimmering fanfare of the platinum CD.
std::vector<float> Fanfare();

}  // namespace tagalong::songs
