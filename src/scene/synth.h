#pragma once
// A small synthesiser: band-limited oscillators with envelopes, a gentle low-pass, drums made of
// noise, and a loop buffer that everything is mixed into modulo its length, so that music made in
// it repeats without a seam. Mono floats at kRate.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace tagalong::synth {

// Low rate on purpose: the music is chiptune-bright anyway and the clips stay small.
inline constexpr int kRate = 22050;

// Deterministic draws, so that a song sounds the same on every run.
class Rng {
 public:
  explicit Rng(uint32_t seed) : s_(seed ? seed : 1u) {}
  uint32_t Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
  float Unit() { return static_cast<float>(Next() >> 8) / static_cast<float>(1u << 24); }

 private:
  uint32_t s_;
};

enum class Wave { Sine, Triangle, Square, Pulse, Saw, Fm };

struct Instrument {
  Wave wave = Wave::Square;
  float attack = 0.005f;  // seconds to full level
  float decay = 0.3f;     // time constant towards sustain
  float sustain = 0.6f;
  float release = 0.06f;  // time constant after the note ends
  float cutoffHz = 5000.0f;
  float vibratoCents = 0.0f;
  float vibratoHz = 5.5f;
  float detuneCents = 0.0f;  // a second oscillator this far up, for width
  float fmRatio = 2.0f;      // integer keeps the wave periodic
  float fmIndex = 0.0f;      // follows the envelope: bright attack, mellow tail
  float duty = 0.25f;        // for Pulse
  float gain = 1.0f;
};

Instrument Make(Wave wave, float attack, float decay, float sustain, float release, float cutoff);
Instrument With(Instrument in, float vibratoCents, float detuneCents, float fmIndex = 0.0f, float fmRatio = 2.0f);

// Builds the wave tables now rather than at the first note.
void MakeTables();
// Table sine of a phase in [0, 1).
float Sine(float phase);
// The fractional part, always in [0, 1).
float Frac(float x);
int64_t LoopSamples(double seconds);

// Everything is written modulo the length, so tails of the last bar ring into the first: the loop
// is seamless by construction. Music repeats itself, so each distinct note is rendered once and
// mixed in wherever it recurs.
class Loop {
 public:
  explicit Loop(double seconds) : length_(LoopSamples(seconds)), buf_(static_cast<size_t>(length_), 0.0f) {}

  std::vector<float>& samples() { return buf_; }

  void Note(const Instrument& in, double start, double duration, float midi, float velocity);

  void Kick(double start, float velocity);

  // Noise burst with a body tone: snare (tone) and hats (no tone, shorter, brighter). A few takes of
  // each, picked at random, keep repeated hits from sounding stamped.
  void Noise(Rng& rng, double start, float velocity, float seconds, float highpass, float toneHz);

  // Adds dry and a feedback echo of it around the loop, turning dry into the echo in place (no third
  // loop-long buffer). Each chain of samples one delay apart is a closed ring: a first walk round
  // it finds the echo arriving at its start, a second writes the echo with that start, seamless.
  void Echo(std::vector<float>& dry, double delaySeconds, float feedback, float mix);

  void Add(const std::vector<float>& other);

  // Scales to the given RMS level.
  const std::vector<float>& Level(float rms);

  void Normalize(float peak);

 private:
  struct NoteKey {
    const Instrument* instrument;
    float midi;
    int64_t gate;
    auto operator<=>(const NoteKey&) const = default;
  };
  struct BurstKey {
    float seconds, highpass, toneHz;
    int take;
    auto operator<=>(const BurstKey&) const = default;
  };

  // Adds v, scaled, from start on, wrapping past the end.
  void Mix(double start, const std::vector<float>& v, float gain);

  int64_t length_;
  std::vector<float> buf_;
  std::map<NoteKey, std::vector<float>> notes_;
  std::map<BurstKey, std::vector<float>> bursts_;
  std::vector<float> kick_;
};

// A one-off sound: the last fadeSeconds faded to silence, then scaled to the given peak.
std::vector<float> Finish(std::vector<float> v, double fadeSeconds, float peak);

}  // namespace tagalong::synth
