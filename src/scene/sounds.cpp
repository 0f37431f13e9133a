#include "scene/sounds.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/core/threads.h"

namespace tagalong {
namespace {

// Low rate on purpose: the music is chiptune-bright anyway and the clips stay small.
constexpr int kRate = 22050;
constexpr float kTwoPi = 6.28318530718f;

// ---- Tables and small helpers -------------------------------------------------------------------

constexpr int kSineSize = 2048;
constexpr int kNoiseSize = 1 << 16;

struct Tables {
  std::array<float, kSineSize + 1> sine{};
  std::array<float, kNoiseSize> noise{};

  Tables() {
    for (int i = 0; i <= kSineSize; ++i) sine[i] = std::sin(kTwoPi * static_cast<float>(i) / kSineSize);
    uint32_t s = 0x9E3779B9u;
    for (float& n : noise) {
      s ^= s << 13;
      s ^= s >> 17;
      s ^= s << 5;
      n = static_cast<float>(s >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

float Frac(float x) {
  const float f = x - std::floor(x);
  return f < 1.0f ? f : 0.0f;  // a tiny negative x rounds up to 1
}

// phase in [0, 1).
float Sine(float phase) {
  const float x = phase * kSineSize;
  const int i = static_cast<int>(x);
  const float f = x - static_cast<float>(i);
  const auto& s = tables().sine;
  return s[i] + f * (s[i + 1] - s[i]);
}

// Smooths the step of a naive saw or square so high notes do not alias into noise.
float PolyBlep(float t, float dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}

float MidiHz(float midi) { return 440.0f * std::exp2((midi - 69.0f) / 12.0f); }
float OnePole(float hz) { return 1.0f - std::exp(-kTwoPi * hz / kRate); }
float DecayPerSample(float seconds) { return std::exp(-1.0f / (std::max(seconds, 1e-4f) * kRate)); }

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

// ---- Instruments ----------------------------------------------------------------------------------

enum class Wave { Sine, Triangle, Square, Pulse, Saw, Fm };

struct Instrument {
  Wave wave = Wave::Square;
  float attack = 0.005f;   // seconds to full level
  float decay = 0.3f;      // time constant towards sustain
  float sustain = 0.6f;
  float release = 0.06f;   // time constant after the note ends
  float cutoffHz = 5000.0f;
  float vibratoCents = 0.0f;
  float vibratoHz = 5.5f;
  float detuneCents = 0.0f;  // a second oscillator this far up, for width
  float fmRatio = 2.0f;      // integer keeps the wave periodic
  float fmIndex = 0.0f;      // follows the envelope: bright attack, mellow tail
  float duty = 0.25f;        // for Pulse
  float gain = 1.0f;
};

float Wrap(float phase) { return phase >= 1.0f ? phase - 1.0f : phase; }

// One sample of the instrument's wave; W is a template argument so the note loop has no switch.
template <Wave W>
float Oscillate(const Instrument& in, float phase, float dt, float env) {
  if constexpr (W == Wave::Sine) {
    return Sine(phase);
  } else if constexpr (W == Wave::Triangle) {
    return 4.0f * std::fabs(phase - 0.5f) - 1.0f;
  } else if constexpr (W == Wave::Square) {
    const float v = phase < 0.5f ? 1.0f : -1.0f;
    return v + PolyBlep(phase, dt) - PolyBlep(Wrap(phase + 0.5f), dt);
  } else if constexpr (W == Wave::Pulse) {
    float v = phase < in.duty ? 1.0f : -1.0f;
    v += PolyBlep(phase, dt) - PolyBlep(Wrap(phase + 1.0f - in.duty), dt);
    return v + 1.0f - 2.0f * in.duty;  // remove the pulse's offset
  } else if constexpr (W == Wave::Saw) {
    return 2.0f * phase - 1.0f - PolyBlep(phase, dt);
  } else {
    return Sine(Frac(phase + in.fmIndex * env * Sine(Frac(phase * in.fmRatio))));
  }
}

// ---- The loop being rendered -----------------------------------------------------------------------

// One note of an instrument, from its start to the end of its release, at velocity 1.
template <Wave W>
std::vector<float> RenderNote(const Instrument& in, int64_t gate, float midi, int64_t maxLength) {
  const int64_t attack = std::max<int64_t>(1, std::llround(in.attack * kRate));
  const int64_t tail = std::llround(in.release * kRate * 5.0);  // down to about -43 dB, then faded
  const int64_t total = std::min(gate + tail, maxLength);
  const float decayK = DecayPerSample(in.decay), releaseK = DecayPerSample(in.release);
  const float lp = OnePole(in.cutoffHz);
  const float dt = MidiHz(midi) / kRate;
  const float detune = std::exp2(in.detuneCents / 1200.0f);
  const float vibDt = in.vibratoHz / kRate;
  const float vibDepth = std::exp2(in.vibratoCents / 1200.0f) - 1.0f;
  const float vibRamp = 1.0f / (0.25f * kRate);  // vibrato eases in so short notes stay straight

  std::vector<float> out(static_cast<size_t>(total));
  float phase = 0.0f, phase2 = 0.25f, vib = 0.0f, y1 = 0.0f, y2 = 0.0f;
  float env = 0.0f, decayLevel = 1.0f, rel = 1.0f, held = 0.0f;
  for (int64_t i = 0; i < total; ++i) {
    if (i < gate) {
      if (i < attack) {
        env = static_cast<float>(i) / static_cast<float>(attack);
      } else {
        decayLevel *= decayK;
        env = in.sustain + (1.0f - in.sustain) * decayLevel;
      }
      held = env;
    } else {
      rel *= releaseK;
      // The last fifth of the tail fades to exactly zero, so cutting the note makes no click.
      const int64_t left = total - i;
      const float fade = left < tail / 5 ? static_cast<float>(left) / static_cast<float>(tail / 5 + 1) : 1.0f;
      env = held * rel * fade;
    }
    float inc = dt;
    if (vibDepth > 0.0f) {
      inc *= 1.0f + vibDepth * std::min(1.0f, static_cast<float>(i) * vibRamp) * Sine(vib);
      vib = Wrap(vib + vibDt);
    }
    float x = Oscillate<W>(in, phase, inc, env);
    phase = Wrap(phase + inc);
    if (in.detuneCents != 0.0f) {
      const float inc2 = inc * detune;
      // Uneven mix: the two voices beat gently instead of cancelling each other.
      x = 0.7f * x + 0.3f * Oscillate<W>(in, phase2, inc2, env);
      phase2 = Wrap(phase2 + inc2);
    }
    y1 += lp * (x - y1);
    y2 += lp * (y1 - y2);
    out[static_cast<size_t>(i)] = y2 * env * in.gain;
  }
  return out;
}

// Everything is written modulo the length, so tails of the last bar ring into the first: the loop
// is seamless by construction. Music repeats itself, so each distinct note is rendered once and
// mixed in wherever it recurs.
int64_t LoopSamples(double seconds) { return static_cast<int64_t>(std::llround(seconds * kRate)); }

class Loop {
 public:
  explicit Loop(double seconds) : length_(LoopSamples(seconds)), buf_(static_cast<size_t>(length_), 0.0f) {}

  std::vector<float>& samples() { return buf_; }

  void Note(const Instrument& in, double start, double duration, float midi, float velocity) {
    const int64_t gate = std::max<int64_t>(1, std::llround(duration * kRate));
    auto [it, fresh] = notes_.try_emplace(NoteKey{&in, midi, gate});
    if (fresh) {
      switch (in.wave) {
        case Wave::Sine: it->second = RenderNote<Wave::Sine>(in, gate, midi, length_); break;
        case Wave::Triangle: it->second = RenderNote<Wave::Triangle>(in, gate, midi, length_); break;
        case Wave::Square: it->second = RenderNote<Wave::Square>(in, gate, midi, length_); break;
        case Wave::Pulse: it->second = RenderNote<Wave::Pulse>(in, gate, midi, length_); break;
        case Wave::Saw: it->second = RenderNote<Wave::Saw>(in, gate, midi, length_); break;
        case Wave::Fm: it->second = RenderNote<Wave::Fm>(in, gate, midi, length_); break;
      }
    }
    Mix(start, it->second, velocity);
  }

  void Kick(double start, float velocity) {
    if (kick_.empty()) {
      const int64_t n = std::min<int64_t>(std::llround(0.35 * kRate), length_);
      const float ampK = DecayPerSample(0.12f), pitchK = DecayPerSample(0.03f);
      float phase = 0.0f, amp = 1.0f, sweep = 1.0f;
      kick_.resize(static_cast<size_t>(n));
      for (int64_t i = 0; i < n; ++i) {
        const float hz = 48.0f + 110.0f * sweep;
        const float click = i < 22 ? static_cast<float>(i) / 22.0f : 1.0f;
        kick_[static_cast<size_t>(i)] = Sine(phase) * amp * click;
        phase = Wrap(phase + hz / kRate);
        amp *= ampK;
        sweep *= pitchK;
      }
    }
    Mix(start, kick_, velocity);
  }

  // Noise burst with a body tone: snare (tone) and hats (no tone, shorter, brighter). A few takes of
  // each, picked at random, keep repeated hits from sounding stamped.
  void Noise(Rng& rng, double start, float velocity, float seconds, float highpass, float toneHz) {
    const int take = rng.Below(4);
    auto [it, fresh] = bursts_.try_emplace(BurstKey{seconds, highpass, toneHz, take});
    if (fresh) {
      const int64_t n = std::min<int64_t>(std::llround(seconds * 6.0 * kRate), length_);
      const float k = DecayPerSample(seconds), toneK = DecayPerSample(0.04f);
      const float hp = OnePole(highpass);
      const auto& noise = tables().noise;
      size_t at = static_cast<size_t>(take) * (kNoiseSize / 4);
      float amp = 1.0f, toneAmp = 0.6f, phase = 0.0f, low = 0.0f;
      std::vector<float>& out = it->second;
      out.resize(static_cast<size_t>(n));
      for (int64_t i = 0; i < n; ++i) {
        const float w = noise[at];
        at = (at + 1) & (kNoiseSize - 1);
        low += hp * (w - low);
        const float ramp = i < 22 ? static_cast<float>(i) / 22.0f : 1.0f;
        float v = (w - low) * amp;
        if (toneHz > 0.0f) {
          v += Sine(phase) * toneAmp;
          phase = Wrap(phase + toneHz / kRate);
          toneAmp *= toneK;
        }
        out[static_cast<size_t>(i)] = v * ramp;
        amp *= k;
      }
    }
    Mix(start, it->second, velocity);
  }

  // Adds dry and a feedback echo of it around the loop, turning dry into the echo in place (no third
  // loop-long buffer). Each chain of samples one delay apart is a closed ring: a first walk round
  // it finds the echo arriving at its start, a second writes the echo with that start, seamless.
  void Echo(std::vector<float>& dry, double delaySeconds, float feedback, float mix) {
    Add(dry);
    const int64_t d = std::clamp<int64_t>(std::llround(delaySeconds * kRate), 1, length_ - 1);
    const int64_t rings = std::gcd(length_, d), ringLength = length_ / rings;
    for (int64_t start = 0; start < rings; ++start) {
      auto at = [&](int64_t k) -> float& { return dry[static_cast<size_t>((start + k * d) % length_)]; };
      float wet = 0.0f, before = at(ringLength - 1);
      for (int64_t k = 0; k < ringLength; ++k) {
        wet = before + feedback * wet;
        before = at(k);
      }
      before = at(ringLength - 1);
      for (int64_t k = 0; k < ringLength; ++k) {
        wet = before + feedback * wet;
        before = at(k);
        at(k) = wet;
      }
    }
    for (size_t i = 0; i < buf_.size(); ++i) buf_[i] += mix * dry[i];
  }

  void Add(const std::vector<float>& other) {
    for (size_t i = 0; i < buf_.size(); ++i) buf_[i] += other[i];
  }

  // Scales to the given RMS level.
  const std::vector<float>& Level(float rms) {
    double sum = 0.0;
    for (float v : buf_) sum += static_cast<double>(v) * v;
    const double now = std::sqrt(sum / static_cast<double>(buf_.size()));
    if (now > 0.0) {
      const float g = static_cast<float>(rms / now);
      for (float& v : buf_) v *= g;
    }
    return buf_;
  }

  void Normalize(float peak) {
    float m = 0.0f;
    for (float s : buf_) m = std::max(m, std::fabs(s));
    if (m <= 0.0f) return;
    const float g = peak / m;
    for (float& s : buf_) s *= g;
  }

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
  void Mix(double start, const std::vector<float>& v, float gain) {
    int64_t at = std::llround(start * kRate) % length_;
    size_t done = 0;
    while (done < v.size()) {
      const size_t run = std::min(v.size() - done, static_cast<size_t>(length_ - at));
      float* dst = buf_.data() + at;
      const float* src = v.data() + done;
      for (size_t i = 0; i < run; ++i) dst[i] += gain * src[i];
      done += run;
      at = 0;
    }
  }

  int64_t length_;
  std::vector<float> buf_;
  std::map<NoteKey, std::vector<float>> notes_;
  std::map<BurstKey, std::vector<float>> bursts_;
  std::vector<float> kick_;
};

// ---- Songs ------------------------------------------------------------------------------------------

constexpr std::array<int, 7> kMajor{0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> kMinor{0, 2, 3, 5, 7, 8, 10};
constexpr std::array<int, 7> kDorian{0, 2, 3, 5, 7, 9, 10};

enum class BassStyle { Eighths, Octaves, Syncopated, Halves };
enum class ChordStyle { Pad, Offbeat, Arpeggio };

struct Song {
  const char* name;
  double seconds;  // 16 bars of 4 beats
  int root;        // MIDI note of the key
  const std::array<int, 7>* scale;
  std::array<int, 4> progression;  // scale degrees, one chord a bar
  Instrument lead, bass, chords;
  BassStyle bassStyle;
  ChordStyle chordStyle;
  const char* kick;  // 16 steps a bar, 'x' a hit
  const char* snare;
  const char* hat;
  float leadLevel, bassLevel, chordLevel, drumLevel;  // loudness (RMS) of each part before the master
  bool echo;
  uint32_t seed;
};

constexpr int kBars = 16;

int Pitch(const Song& s, int degree, int octave) {
  const int oct = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
  const int d = degree - oct * 7;
  return s.root + 12 * (octave + oct) + (*s.scale)[static_cast<size_t>(d)];
}

struct MelodyNote {
  int bar, slot, slots, degree;  // slots are eighth notes
};

// Eighth-note onsets of one bar, busy to sparse.
constexpr std::array<const char*, 8> kRhythms{"x.x.x.x.", "x..x..x.", "x.xx.x..", "xxx.x...",
                                               "x...x.x.", "x..x.x.x", "xx.x.xx.", "x.x...x."};

// A four-bar phrase over the progression: strong beats land on chord tones, the rest step through
// the scale. Degrees count from the key's root in the lead's octave.
std::vector<MelodyNote> Phrase(const Song& s, Rng& rng, int low, int high, bool endOnRoot) {
  std::vector<MelodyNote> notes;
  int prev = (low + high) / 2;
  for (int bar = 0; bar < 4; ++bar) {
    const int chord = s.progression[static_cast<size_t>(bar)];
    const char* rhythm = bar == 3 && endOnRoot ? "x.x.x..." : kRhythms[static_cast<size_t>(rng.Below(8))];
    for (int slot = 0; slot < 8; ++slot) {
      if (rhythm[slot] != 'x') continue;
      int next = slot + 1;
      while (next < 8 && rhythm[next] != 'x') ++next;
      int degree;
      if (slot == 0 || slot == 4) {
        // Nearest chord tone to where the line is.
        degree = prev;
        int best = 1000;
        for (int d = low; d <= high; ++d) {
          const int rel = ((d - chord) % 7 + 7) % 7;
          if ((rel == 0 || rel == 2 || rel == 4) && std::abs(d - prev) < best) {
            best = std::abs(d - prev);
            degree = d;
          }
        }
      } else {
        const int r = rng.Below(10);
        const int step = r < 6 ? 1 : r < 9 ? 2 : 0;
        degree = prev + (rng.Below(2) ? step : -step);
        if (degree > high) degree = prev - step;
        if (degree < low) degree = prev + step;
      }
      notes.push_back({bar, slot, next - slot, degree});
      prev = degree;
    }
  }
  if (endOnRoot && !notes.empty()) {
    MelodyNote& last = notes.back();
    last.degree = low <= 7 && 7 <= high ? 7 : 0;
    last.slots = 8 - last.slot;
  }
  return notes;
}

void Drums(const Song& s, Loop& mix, Rng& rng, double bar0, double step, bool fill) {
  for (int i = 0; i < 16; ++i) {
    const double t = bar0 + i * step;
    const float accent = i % 4 == 0 ? 1.0f : 0.8f;
    if (s.kick[i] == 'x') mix.Kick(t, 0.9f);
    const bool snare = s.snare[i] == 'x' || (fill && i >= 12);
    if (snare) {
      const float velocity = fill && i >= 12 ? 0.3f + 0.08f * static_cast<float>(i - 12) : 0.5f;  // fill swells
      mix.Noise(rng, t, velocity, 0.07f, 900.0f, 190.0f);
    }
    if (s.hat[i] == 'x') mix.Noise(rng, t, 0.22f * accent, 0.018f, 6000.0f, 0.0f);
    if (s.hat[i] == 'o') mix.Noise(rng, t, 0.18f, 0.07f, 6000.0f, 0.0f);
  }
}

// The song, one bus at a time (each levelled before it joins the mix, then let go), as 16-bit samples:
// at most three loop-long buffers of floats exist at once.
std::vector<int16_t> Render(const Song& s) {
  Rng rng(s.seed);
  const double beat = s.seconds / (kBars * 4);
  const double bar = beat * 4;
  const double eighth = beat / 2;

  // Lead: A, A varied, B higher, A ending home; the drums fill into the loop's start. The phrases
  // draw from the song's generator before the drums do.
  const std::vector<MelodyNote> a = Phrase(s, rng, 2, 9, false);
  Rng varied(s.seed * 31u + 7u);
  std::vector<MelodyNote> a2 = a;
  {
    std::vector<MelodyNote> tailPhrase = Phrase(s, varied, 2, 9, false);
    a2.erase(std::remove_if(a2.begin(), a2.end(), [](const MelodyNote& n) { return n.bar >= 2; }), a2.end());
    for (const MelodyNote& n : tailPhrase) {
      if (n.bar >= 2) a2.push_back(n);
    }
  }
  const std::vector<MelodyNote> bPhrase = Phrase(s, rng, 5, 12, false);
  std::vector<MelodyNote> a3 = a;
  {
    std::vector<MelodyNote> ending = Phrase(s, varied, 2, 9, true);
    a3.erase(std::remove_if(a3.begin(), a3.end(), [](const MelodyNote& n) { return n.bar >= 3; }), a3.end());
    for (const MelodyNote& n : ending) {
      if (n.bar >= 3) a3.push_back(n);
    }
  }
  Loop mix(s.seconds);
  {
    Loop bass(s.seconds);
    for (int b = 0; b < kBars; ++b) {
      const double t0 = b * bar;
      const int chord = s.progression[static_cast<size_t>(b % 4)];
      const int rootNote = Pitch(s, chord, -2);
      const int fifth = Pitch(s, chord + 4, -2);

      // Bass line from the chord root.
      switch (s.bassStyle) {
        case BassStyle::Eighths:
          for (int i = 0; i < 8; ++i) {
            bass.Note(s.bass, t0 + i * eighth, eighth * 0.8, static_cast<float>(rootNote), i % 2 ? 0.8f : 1.0f);
          }
          break;
        case BassStyle::Octaves:
          for (int i = 0; i < 8; ++i) {
            bass.Note(s.bass, t0 + i * eighth, eighth * 0.7, static_cast<float>(rootNote + (i % 2) * 12), 1.0f);
          }
          break;
        case BassStyle::Syncopated: {
          constexpr std::array<int, 4> at{0, 3, 4, 6};
          constexpr std::array<int, 4> len{3, 1, 2, 2};
          for (int i = 0; i < 4; ++i) {
            const int note = i == 2 ? fifth : i == 3 ? rootNote + 12 : rootNote;
            bass.Note(s.bass, t0 + at[i] * eighth, len[i] * eighth * 0.85, static_cast<float>(note), 1.0f);
          }
          break;
        }
        case BassStyle::Halves:
          bass.Note(s.bass, t0, beat * 1.9, static_cast<float>(rootNote), 1.0f);
          bass.Note(s.bass, t0 + 2 * beat, beat * 1.9, static_cast<float>(b % 2 ? fifth : rootNote), 0.9f);
          break;
      }
    }
    mix.Add(bass.Level(s.bassLevel));
  }
  {
    Loop drums(s.seconds);
    for (int b = 0; b < kBars; ++b) Drums(s, drums, rng, b * bar, beat / 4, b % 4 == 3);
    mix.Add(drums.Level(s.drumLevel));
  }
  {
    Loop chords(s.seconds);
    for (int b = 0; b < kBars; ++b) {
      const double t0 = b * bar;
      const int chord = s.progression[static_cast<size_t>(b % 4)];
      const std::array<int, 3> triad{Pitch(s, chord, -1), Pitch(s, chord + 2, -1), Pitch(s, chord + 4, -1)};
      switch (s.chordStyle) {
        case ChordStyle::Pad:
          for (int n : triad) chords.Note(s.chords, t0, bar * 0.97, static_cast<float>(n), 1.0f);
          break;
        case ChordStyle::Offbeat:
          for (int i = 1; i < 8; i += 2) {
            for (int n : triad) chords.Note(s.chords, t0 + i * eighth, eighth * 0.5, static_cast<float>(n), 1.0f);
          }
          break;
        case ChordStyle::Arpeggio: {
          const std::array<int, 4> up{triad[0], triad[1], triad[2], triad[0] + 12};
          for (int i = 0; i < 16; ++i) {
            const int n = up[static_cast<size_t>(i % 8 < 4 ? i % 4 : 3 - i % 4)];
            chords.Note(s.chords, t0 + i * beat / 4, beat / 4 * 0.9, static_cast<float>(n), i % 4 == 0 ? 1.0f : 0.75f);
          }
          break;
        }
      }
    }
    mix.Add(chords.Level(s.chordLevel));
  }
  {
    Loop lead(s.seconds);
    const std::array<const std::vector<MelodyNote>*, 4> phrases{&a, &a2, &bPhrase, &a3};
    for (int p = 0; p < 4; ++p) {
      for (const MelodyNote& n : *phrases[static_cast<size_t>(p)]) {
        const double t = (p * 4 + n.bar) * bar + n.slot * eighth;
        const float velocity = n.slot % 2 ? 0.8f : 1.0f;
        lead.Note(s.lead, t, n.slots * eighth * 0.88, static_cast<float>(Pitch(s, n.degree, 0)), velocity);
      }
    }
    lead.Level(s.leadLevel);
    if (s.echo) {
      mix.Echo(lead.samples(), beat * 0.75, 0.35f, 0.45f);
    } else {
      mix.Add(lead.samples());
    }
  }
  mix.Normalize(0.89f);
  std::vector<int16_t> pcm(mix.samples().size());
  std::transform(mix.samples().begin(), mix.samples().end(), pcm.begin(), [](float v) {
    return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
  });
  return pcm;
}

Instrument Make(Wave wave, float attack, float decay, float sustain, float release, float cutoff) {
  Instrument in;
  in.wave = wave;
  in.attack = attack;
  in.decay = decay;
  in.sustain = sustain;
  in.release = release;
  in.cutoffHz = cutoff;
  return in;
}

Instrument With(Instrument in, float vibratoCents, float detuneCents, float fmIndex = 0.0f, float fmRatio = 2.0f) {
  in.vibratoCents = vibratoCents;
  in.detuneCents = detuneCents;
  in.fmIndex = fmIndex;
  in.fmRatio = fmRatio;
  return in;
}

std::vector<Song> CoverSongs() {
  const Instrument squareLead = With(Make(Wave::Square, 0.004f, 0.25f, 0.55f, 0.05f, 4200.0f), 18.0f, 0.0f);
  const Instrument pulseLead = With(Make(Wave::Pulse, 0.003f, 0.18f, 0.5f, 0.06f, 5000.0f), 25.0f, 0.0f);
  const Instrument sawLead = With(Make(Wave::Saw, 0.006f, 0.3f, 0.6f, 0.07f, 2800.0f), 12.0f, 9.0f);
  const Instrument fluteLead = With(Make(Wave::Triangle, 0.02f, 0.4f, 0.75f, 0.1f, 3000.0f), 22.0f, 0.0f);
  const Instrument bellLead = With(Make(Wave::Fm, 0.002f, 0.35f, 0.25f, 0.2f, 6000.0f), 0.0f, 0.0f, 1.6f, 3.0f);
  const Instrument sineLead = With(Make(Wave::Sine, 0.01f, 0.5f, 0.7f, 0.12f, 6000.0f), 30.0f, 6.0f);

  const Instrument triBass = Make(Wave::Triangle, 0.003f, 0.2f, 0.7f, 0.03f, 2000.0f);
  const Instrument squareBass = Make(Wave::Square, 0.003f, 0.15f, 0.5f, 0.03f, 900.0f);
  const Instrument sawBass = Make(Wave::Saw, 0.003f, 0.12f, 0.45f, 0.03f, 700.0f);
  const Instrument fmBass = With(Make(Wave::Fm, 0.003f, 0.15f, 0.5f, 0.04f, 1500.0f), 0.0f, 0.0f, 1.2f, 1.0f);

  const Instrument sawPad = With(Make(Wave::Saw, 0.15f, 1.2f, 0.6f, 0.25f, 1300.0f), 0.0f, 11.0f);
  const Instrument squareStab = Make(Wave::Square, 0.003f, 0.08f, 0.3f, 0.04f, 2200.0f);
  const Instrument pulseArp = Make(Wave::Pulse, 0.002f, 0.07f, 0.25f, 0.04f, 3500.0f);
  const Instrument triPad = With(Make(Wave::Triangle, 0.2f, 1.5f, 0.7f, 0.25f, 2500.0f), 0.0f, 7.0f);

  // Name, length, key, scale, progression, lead, bass, chords, styles, drums (kick, snare, hat), mix, seed.
  return {
      {"Cover_SunnyStreet", 32.0, 60, &kMajor, {0, 4, 5, 3}, squareLead, triBass, squareStab,
       BassStyle::Octaves, ChordStyle::Offbeat, "x...x...x...x...", "....x.......x...", "x.x.x.x.x.x.x.x.",
       0.20f, 0.15f, 0.08f, 0.14f, false, 11u},
      {"Cover_NeonAvenue", 28.0, 57, &kMinor, {0, 5, 2, 6}, sawLead, sawBass, sawPad,
       BassStyle::Eighths, ChordStyle::Pad, "x...x...x...x...", "....x.......x...", "..o...o...o...o.",
       0.18f, 0.16f, 0.09f, 0.15f, true, 23u},
      {"Cover_RushHour", 24.0, 62, &kMinor, {0, 6, 5, 4}, pulseLead, squareBass, pulseArp,
       BassStyle::Eighths, ChordStyle::Arpeggio, "x.....x.x.......", "....x.......x...", "xxxxxxxxxxxxxxxx",
       0.19f, 0.15f, 0.08f, 0.15f, false, 37u},
      {"Cover_ParkWalk", 36.0, 65, &kMajor, {0, 3, 1, 4}, fluteLead, triBass, triPad,
       BassStyle::Halves, ChordStyle::Pad, "x.......x.......", "....x.......x...", "x...x...x...x...",
       0.20f, 0.13f, 0.09f, 0.08f, true, 41u},
      {"Cover_Skyline", 30.0, 64, &kMinor, {5, 3, 0, 4}, sineLead, fmBass, pulseArp,
       BassStyle::Syncopated, ChordStyle::Arpeggio, "x..x..x...x.....", "....x.......x...", "x.x.x.x.x.x.x.x.",
       0.18f, 0.16f, 0.08f, 0.13f, true, 53u},
      {"Cover_Crosswalk", 26.0, 62, &kDorian, {0, 3, 0, 6}, bellLead, squareBass, squareStab,
       BassStyle::Syncopated, ChordStyle::Offbeat, "x...x...x...x...", "....x..x....x...", "x.xxx.xxx.xxx.xx",
       0.20f, 0.15f, 0.08f, 0.14f, false, 67u},
  };
}

Song MenuSong() {
  const Instrument bell = With(Make(Wave::Fm, 0.004f, 0.6f, 0.2f, 0.35f, 5000.0f), 0.0f, 0.0f, 1.1f, 2.0f);
  const Instrument softBass = Make(Wave::Sine, 0.02f, 1.0f, 0.7f, 0.15f, 1200.0f);
  const Instrument pad = With(Make(Wave::Triangle, 0.6f, 2.5f, 0.8f, 0.4f, 1600.0f), 0.0f, 8.0f);
  return {"MenuMusic", 40.0, 62, &kMajor, {0, 5, 3, 4}, bell, softBass, pad,
          BassStyle::Halves, ChordStyle::Pad, "................", "................", "....x.......x...",
          0.16f, 0.10f, 0.12f, 0.015f, true, 5u};
}

tg::AudioClipRef MakeClip(std::string name, std::vector<float> samples) {
  auto clip = std::make_shared<tg::AudioClip>();
  clip->name = std::move(name);
  clip->sampleRate = kRate;
  clip->lengthSeconds = static_cast<float>(samples.size()) / kRate;
  clip->samples = std::move(samples);
  return clip;
}

// A one-off sound: notes rendered into a buffer with a fade to silence at the end.
std::vector<float> Finish(std::vector<float> v, double fadeSeconds, float peak) {
  const size_t fade = std::min(v.size(), static_cast<size_t>(fadeSeconds * kRate));
  for (size_t i = 0; i < fade; ++i) v[v.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
  float m = 0.0f;
  for (float s : v) m = std::max(m, std::fabs(s));
  if (m > 0.0f) {
    for (float& s : v) s *= peak / m;
  }
  return v;
}

std::vector<float> Blip() {
  // Two quick rising square notes, like picking up a coin. Rendered in a longer loop so nothing wraps.
  Loop l(0.3);
  Instrument coin = Make(Wave::Square, 0.001f, 0.08f, 0.4f, 0.03f, 7000.0f);
  l.Note(coin, 0.0, 0.035, 83.0f, 0.8f);   // B5
  l.Note(coin, 0.035, 0.08, 88.0f, 1.0f);  // E6
  std::vector<float> v(l.samples().begin(), l.samples().begin() + static_cast<long>(0.15 * kRate));
  return Finish(std::move(v), 0.03, 0.8f);
}

std::vector<float> Chime() {
  // A coin landing in the wallet: three bright bell pings rising, softer than the meeting blip.
  Loop l(0.6);
  Instrument bell = With(Make(Wave::Fm, 0.001f, 0.12f, 0.0f, 0.12f, 8000.0f), 0.0f, 0.0f, 0.6f, 3.0f);
  const std::array<float, 3> notes{88, 92, 95};
  for (size_t i = 0; i < notes.size(); ++i) l.Note(bell, 0.06 * static_cast<double>(i), 0.1, notes[i], 0.7f);
  std::vector<float> v(l.samples().begin(), l.samples().begin() + static_cast<long>(0.45 * kRate));
  return Finish(std::move(v), 0.1, 0.6f);
}

std::vector<float> Fanfare() {
  Loop l(3.0);
  Instrument brass = With(Make(Wave::Pulse, 0.004f, 0.3f, 0.6f, 0.25f, 4500.0f), 15.0f, 10.0f);
  brass.duty = 0.3f;
  // Rising arpeggio into a held major chord.
  const std::array<float, 5> run{72, 76, 79, 84, 88};
  for (size_t i = 0; i < run.size(); ++i) l.Note(brass, 0.07 * static_cast<double>(i), 0.12, run[i], 0.8f);
  for (float n : {72.0f, 76.0f, 79.0f, 84.0f}) l.Note(brass, 0.36, 0.9, n, 0.55f);
  // Sparkles: high bell pings at fixed pseudo-random times.
  Instrument ping = With(Make(Wave::Fm, 0.001f, 0.08f, 0.0f, 0.08f, 8000.0f), 0.0f, 0.0f, 0.8f, 4.0f);
  Rng rng(2024u);
  const std::array<float, 4> high{96, 100, 103, 108};
  for (int i = 0; i < 18; ++i) {
    const double t = 0.3 + 1.0 * rng.Unit();
    l.Note(ping, t, 0.05, high[static_cast<size_t>(rng.Below(4))], 0.25f + 0.2f * rng.Unit());
  }
  // Shimmer: a fast tremolo over the held chord.
  std::vector<float> v(l.samples().begin(), l.samples().begin() + static_cast<long>(1.5 * kRate));
  for (size_t i = 0; i < v.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    if (t > 0.36f) v[i] *= 1.0f - 0.25f * (0.5f + 0.5f * Sine(Frac(11.0f * t)));
  }
  return Finish(std::move(v), 0.4, 0.85f);
}

// Music is made into samples only on demand (see tg::SamplesOnDemand); its length is known up front.
tg::AudioClipRef MakeMusic(const Song& song) {
  auto clip = std::make_shared<tg::AudioClip>();
  clip->name = song.name;
  clip->sampleRate = kRate;
  clip->lengthSeconds = static_cast<float>(LoopSamples(song.seconds)) / kRate;
  clip->onDemand = std::make_shared<const tg::SamplesOnDemand>([song] { return Render(song); });
  return clip;
}

struct SoundSet {
  std::vector<tg::AudioClipRef> covers;
  tg::AudioClipRef menu, encounter, platinumCd, coins;
};

SoundSet MakeSounds() {
  tables();
  SoundSet set;
  for (const Song& song : CoverSongs()) set.covers.push_back(MakeMusic(song));
  set.menu = MakeMusic(MenuSong());
  set.encounter = MakeClip("EncounterSound", Blip());
  set.platinumCd = MakeClip("PlatinumCdSound", Fanfare());
  set.coins = MakeClip("CoinsSound", Chime());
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
