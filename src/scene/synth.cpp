/*
 * Turns oscillators and table noise into mono samples and adds them into a ring as long as the
 * loop. A pitched note takes a wave through two low-pass steps and then the envelope; Loop keeps
 * that rendering and adds it again, scaled by velocity, wherever it recurs. Drums are kept the
 * same way. Parts can be balanced in loops of their own and added into another of the same length.
 * Level and Normalize scale what is in the buffer when called, so they belong after the mixing.
 * The sine and noise tables are shared by everything here and built on first use.
 */
#include "scene/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace tagalong::synth {
namespace {

constexpr float kTwoPi = 6.28318530718f;

constexpr int kSineSize = 2048;
constexpr int kNoiseSize = 1 << 16;

// The extra sine entry lets Sine read the neighbour above its last index, 2047. The noise comes
// from a fixed seed, so it is the same on every run; the top 24 bits over 2^23, less 1, give
// values in [-1, 1).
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

// A static local is initialised once even when several threads arrive together, so songs can be
// rendered on different threads.
const Tables& tables() {
  static const Tables t;
  return t;
}

}  // namespace

void MakeTables() { tables(); }

float Frac(float x) {
  const float f = x - std::floor(x);
  return f < 1.0f ? f : 0.0f;  // a tiny negative x rounds up to 1
}

// phase in [0, 1).
float Sine(float phase) {
  // A phase of exactly 1 would give index 2048 and read past the table, which is why callers wrap
  // first.
  const float x = phase * kSineSize;
  const int i = static_cast<int>(x);
  const float f = x - static_cast<float>(i);
  const auto& s = tables().sine;
  return s[i] + f * (s[i + 1] - s[i]);
}

namespace {

// Smooths the step of a naive saw or square so high notes do not alias into noise.
float PolyBlep(float t, float dt) {
  // t is the phase and dt its step per sample; only the samples next to the wrap are changed. The
  // result is -1 at phase 0 and nears +1 just before 1, so a saw passes through 0 there instead of
  // jumping from 1 to -1.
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
// The share of the gap to its input that a low-pass closes each sample: about 0.76 at 5000 Hz.
float OnePole(float hz) { return 1.0f - std::exp(-kTwoPi * hz / kRate); }
// Multiplying by this every sample brings a level to 1/e after the given time. The floor of 0.1 ms
// avoids a division by zero.
float DecayPerSample(float seconds) { return std::exp(-1.0f / (std::max(seconds, 1e-4f) * kRate)); }

// Subtracts one cycle at most, so the phase must stay below 2.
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
    // The second correction is shifted so that its wrap meets the falling edge: with a duty of
    // 0.25, phase 0.25 + 0.75 wraps to 0.
    v += PolyBlep(phase, dt) - PolyBlep(Wrap(phase + 1.0f - in.duty), dt);
    // At a duty of 0.25 the mean is 0.25 - 0.75 = -0.5, and this adds 0.5.
    return v + 1.0f - 2.0f * in.duty;  // remove the pulse's offset
  } else if constexpr (W == Wave::Saw) {
    return 2.0f * phase - 1.0f - PolyBlep(phase, dt);
  } else {
    // Modulation can push the phase below 0 or several cycles up, so this needs Frac where Wrap
    // would not do.
    return Sine(Frac(phase + in.fmIndex * env * Sine(Frac(phase * in.fmRatio))));
  }
}

// One note of an instrument, from its start to the end of its release, at velocity 1.
template <Wave W>
std::vector<float> RenderNote(const Instrument& in, int64_t gate, float midi, int64_t maxLength) {
  const int64_t attack = std::max<int64_t>(1, std::llround(in.attack * kRate));
  const int64_t tail = std::llround(in.release * kRate * 5.0);  // down to about -43 dB, then faded
  // Capped at the loop's length, so a note never overlaps itself in the ring.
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
      // The release starts from the last level reached, so a note that ends during its attack does
      // not jump.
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
    // Two passes in series cut the highs more steeply than one. The envelope is applied after
    // them, so the filter cannot smear the attack or the final fade.
    y1 += lp * (x - y1);
    y2 += lp * (y1 - y2);
    out[static_cast<size_t>(i)] = y2 * env * in.gain;
  }
  return out;
}

}  // namespace

int64_t LoopSamples(double seconds) { return static_cast<int64_t>(std::llround(seconds * kRate)); }

// The cache key holds the instrument's address, not its settings: it must stay alive and unchanged
// while this loop takes notes, or an old rendering may be reused. Velocity is left out of the key
// because it only scales the mix.
void Loop::Note(const Instrument& in, double start, double duration, float midi, float velocity) {
  const int64_t gate = std::max<int64_t>(1, std::llround(duration * kRate));
  auto [it, fresh] = notes_.try_emplace(NoteKey{&in, midi, gate});
  if (fresh) {
    switch (in.wave) {
      case Wave::Sine:
        it->second = RenderNote<Wave::Sine>(in, gate, midi, length_);
        break;
      case Wave::Triangle:
        it->second = RenderNote<Wave::Triangle>(in, gate, midi, length_);
        break;
      case Wave::Square:
        it->second = RenderNote<Wave::Square>(in, gate, midi, length_);
        break;
      case Wave::Pulse:
        it->second = RenderNote<Wave::Pulse>(in, gate, midi, length_);
        break;
      case Wave::Saw:
        it->second = RenderNote<Wave::Saw>(in, gate, midi, length_);
        break;
      case Wave::Fm:
        it->second = RenderNote<Wave::Fm>(in, gate, midi, length_);
        break;
    }
  }
  Mix(start, it->second, velocity);
}

void Loop::Kick(double start, float velocity) {
  if (kick_.empty()) {
    const int64_t n = std::min<int64_t>(std::llround(0.35 * kRate), length_);
    const float ampK = DecayPerSample(0.12f), pitchK = DecayPerSample(0.03f);
    float phase = 0.0f, amp = 1.0f, sweep = 1.0f;
    kick_.resize(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
      // The pitch drops from 158 Hz towards 48 Hz, passing about 88 Hz after 30 ms.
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

void Loop::Noise(Rng& rng, double start, float velocity, float seconds, float highpass, float toneHz) {
  // Drawn before the lookup, so each hit advances the generator by one whether or not its burst is
  // cached.
  const int take = rng.Below(4);
  auto [it, fresh] = bursts_.try_emplace(BurstKey{seconds, highpass, toneHz, take});
  if (fresh) {
    const int64_t n = std::min<int64_t>(std::llround(seconds * 6.0 * kRate), length_);
    const float k = DecayPerSample(seconds), toneK = DecayPerSample(0.04f);
    const float hp = OnePole(highpass);
    const auto& noise = tables().noise;
    // The four takes start 16384 samples apart; the mask below wraps the index and needs a
    // power-of-two table size.
    size_t at = static_cast<size_t>(take) * (kNoiseSize / 4);
    float amp = 1.0f, toneAmp = 0.6f, phase = 0.0f, low = 0.0f;
    std::vector<float>& out = it->second;
    out.resize(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
      const float w = noise[at];
      at = (at + 1) & (kNoiseSize - 1);
      low += hp * (w - low);
      const float ramp = i < 22 ? static_cast<float>(i) / 22.0f : 1.0f;
      // Subtracting the low-passed noise leaves the highs.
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

void Loop::Echo(std::vector<float>& dry, double delaySeconds, float feedback, float mix) {
  // The dry signal goes in first, because the second walk overwrites it. It must hold at least as
  // many samples as the loop.
  Add(dry);
  // The clamp needs a loop of at least two samples.
  const int64_t d = std::clamp<int64_t>(std::llround(delaySeconds * kRate), 1, length_ - 1);
  // With length 12 and delay 8 there are 4 rings of 3 samples; the first visits 0, 8, 4 and
  // returns to 0.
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
      // With feedback 0.5, a lone dry 1 gives 1, 0.5 and 0.25 at one, two and three delays.
      // Feedback must stay below 1 or the echo would not die away.
      wet = before + feedback * wet;
      // The dry value is saved before the echo replaces it, since the next step needs it.
      before = at(k);
      at(k) = wet;
    }
  }
  for (size_t i = 0; i < buf_.size(); ++i) buf_[i] += mix * dry[i];
}

// The other buffer must be at least as long as this one.
void Loop::Add(const std::vector<float>& other) {
  for (size_t i = 0; i < buf_.size(); ++i) buf_[i] += other[i];
}

const std::vector<float>& Loop::Level(float rms) {
  double sum = 0.0;
  for (float v : buf_) sum += static_cast<double>(v) * v;
  const double now = std::sqrt(sum / static_cast<double>(buf_.size()));
  // A silent buffer is left as it is, and so is an empty one, whose 0/0 is NaN and fails this
  // test.
  if (now > 0.0) {
    const float g = static_cast<float>(rms / now);
    for (float& v : buf_) v *= g;
  }
  return buf_;
}

void Loop::Normalize(float peak) {
  float m = 0.0f;
  for (float s : buf_) m = std::max(m, std::fabs(s));
  if (m <= 0.0f) return;
  const float g = peak / m;
  for (float& s : buf_) s *= g;
}

// The start may lie past the end but must not be negative, as % keeps the sign. In a loop of 100
// samples, 30 samples from 90 fill 90 to 99, then 0 to 19.
void Loop::Mix(double start, const std::vector<float>& v, float gain) {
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

// Works on a copy and sets all four values, so leaving out the FM arguments resets them to their
// defaults.
Instrument With(Instrument in, float vibratoCents, float detuneCents, float fmIndex, float fmRatio) {
  in.vibratoCents = vibratoCents;
  in.detuneCents = detuneCents;
  in.fmIndex = fmIndex;
  in.fmRatio = fmRatio;
  return in;
}

// Fades before measuring, so the peak is that of the faded sound. A fade of 4 samples scales the
// last four by 0.75, 0.5, 0.25 and 0; one longer than the sound is cut to its length.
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

}  // namespace tagalong::synth
