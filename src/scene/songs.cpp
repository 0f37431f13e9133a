/*
 * Composes and synthesises the game's music and its short sound effects from note data and seeded
 * random numbers. Render expands a Song into four melody phrases of four bars, then writes bass,
 * drums, chords and lead into loops of the song's length and sums them into 16-bit samples.
 * CoverSongs and MenuSong supply the data it takes, while Blip, Chime and Fanfare place their
 * notes directly and return floats. Random draws happen in a fixed order, so moving a Phrase or
 * Drums call changes how a song sounds.
 */
#include "scene/songs.h"

#include <algorithm>
#include <cmath>

namespace tagalong::songs {

using namespace synth;

namespace {

// Semitones above the root for the seven scale degrees. Songs keep pointers to these tables, so
// they must outlive every Song; at namespace scope they do.
constexpr std::array<int, 7> kMajor{0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> kMinor{0, 2, 3, 5, 7, 8, 10};
constexpr std::array<int, 7> kDorian{0, 2, 3, 5, 7, 9, 10};

// Four phrases of four bars. Progressions have one chord per bar and are indexed with b % 4, so
// each comes round four times in a loop.
constexpr int kBars = 16;

// Turns a scale degree into a note number, rounding the octave down so that degrees below zero
// work: -1 gives oct -1 and d 6, the seventh just under the root. With root 60 in major, degree 9
// at octave 0 gives oct 1 and d 2, so 60 + 12 + 4 = 76.
int Pitch(const Song& s, int degree, int octave) {
  const int oct = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
  const int d = degree - oct * 7;
  return s.root + 12 * (octave + oct) + (*s.scale)[static_cast<size_t>(d)];
}

// The bar counts from 0 within its phrase, not within the song; the degree becomes a pitch only
// when the lead is written.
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
  // The line starts in the middle of its range, and prev carries it over bar lines.
  int prev = (low + high) / 2;
  for (int bar = 0; bar < 4; ++bar) {
    const int chord = s.progression[static_cast<size_t>(bar)];
    // The closing bar has a fixed rhythm and draws nothing from rng for it.
    const char* rhythm = bar == 3 && endOnRoot ? "x.x.x..." : kRhythms[static_cast<size_t>(rng.Below(8))];
    for (int slot = 0; slot < 8; ++slot) {
      if (rhythm[slot] != 'x') continue;
      // A note lasts until the next onset or the end of the bar: "x..x..x." gives lengths 3, 3 and
      // 2.
      int next = slot + 1;
      while (next < 8 && rhythm[next] != 'x') ++next;
      int degree;
      if (slot == 0 || slot == 4) {
        // Nearest chord tone to where the line is.
        degree = prev;
        int best = 1000;
        for (int d = low; d <= high; ++d) {
          // Distance above the chord root within one octave, made non-negative because % keeps the
          // sign in C++. For d = 2 and chord = 5 it is (-3 + 7) % 7 = 4, the chord's fifth. Values
          // 0, 2 and 4 are root, third and fifth.
          const int rel = ((d - chord) % 7 + 7) % 7;
          // The strict comparison lets the lower of two equally near chord tones win.
          if ((rel == 0 || rel == 2 || rel == 4) && std::abs(d - prev) < best) {
            best = std::abs(d - prev);
            degree = d;
          }
        }
      } else {
        const int r = rng.Below(10);
        // Of ten draws, six move by one degree, three by two, and one repeats the note.
        const int step = r < 6 ? 1 : r < 9 ? 2 : 0;
        degree = prev + (rng.Below(2) ? step : -step);
        // A step past the edge turns back instead of being clamped: from 9 with high = 9, a step
        // of +2 lands on 7.
        if (degree > high) degree = prev - step;
        if (degree < low) degree = prev + step;
      }
      notes.push_back({bar, slot, next - slot, degree});
      prev = degree;
    }
  }
  if (endOnRoot && !notes.empty()) {
    MelodyNote& last = notes.back();
    // Degree 7 is the root one octave up. The closing rhythm has its last onset at slot 4, so the
    // final note is stretched over the remaining four slots.
    last.degree = low <= 7 && 7 <= high ? 7 : 0;
    last.slots = 8 - last.slot;
  }
  return notes;
}

// Plays one bar in sixteen steps, so each of the three patterns is read at indices 0 to 15. Noise
// hits are handed the shared generator, which makes the order of bars and hits part of the result.
void Drums(const Song& s, Loop& mix, Rng& rng, double bar0, double step, bool fill) {
  for (int i = 0; i < 16; ++i) {
    const double t = bar0 + i * step;
    const float accent = i % 4 == 0 ? 1.0f : 0.8f;
    if (s.kick[i] == 'x') mix.Kick(t, 0.9f);
    const bool snare = s.snare[i] == 'x' || (fill && i >= 12);
    if (snare) {
      // The last four steps rise through 0.30, 0.38, 0.46 and 0.54. These values also replace the
      // usual 0.5 of a snare written at those steps.
      const float velocity = fill && i >= 12 ? 0.3f + 0.08f * static_cast<float>(i - 12) : 0.5f;  // fill swells
      mix.Noise(rng, t, velocity, 0.07f, 900.0f, 190.0f);
    }
    if (s.hat[i] == 'x') mix.Noise(rng, t, 0.22f * accent, 0.018f, 6000.0f, 0.0f);
    if (s.hat[i] == 'o') mix.Noise(rng, t, 0.18f, 0.07f, 6000.0f, 0.0f);
  }
}

}  // namespace

// The song, one bus at a time (each levelled before it joins the mix, then let go), as 16-bit samples:
// at most three loop-long buffers of floats exist at once.
std::vector<int16_t> Render(const Song& s) {
  Rng rng(s.seed);
  // The tempo follows from the loop's length: 32 seconds over 64 beats is 0.5 s a beat, or 120
  // beats a minute.
  const double beat = s.seconds / (kBars * 4);
  const double bar = beat * 4;
  const double eighth = beat / 2;

  // Lead: A, A varied, B higher, A ending home; the drums fill into the loop's start. The phrases
  // draw from the song's generator before the drums do.
  const std::vector<MelodyNote> a = Phrase(s, rng, 2, 9, false);
  // The variations draw from a generator of their own, so changing them leaves the B phrase and
  // the drums as they were.
  Rng varied(s.seed * 31u + 7u);
  std::vector<MelodyNote> a2 = a;
  {
    std::vector<MelodyNote> tailPhrase = Phrase(s, varied, 2, 9, false);
    // Keeps A's first two bars and takes bars 2 and 3 from a freshly made phrase. The whole phrase
    // has to be generated, since its later bars follow from where the earlier ones led.
    a2.erase(std::remove_if(a2.begin(), a2.end(), [](const MelodyNote& n) { return n.bar >= 2; }), a2.end());
    for (const MelodyNote& n : tailPhrase) {
      if (n.bar >= 2) a2.push_back(n);
    }
  }
  // The same width of range as A, three degrees higher.
  const std::vector<MelodyNote> bPhrase = Phrase(s, rng, 5, 12, false);
  std::vector<MelodyNote> a3 = a;
  {
    std::vector<MelodyNote> ending = Phrase(s, varied, 2, 9, true);
    // Only the last bar is replaced here, by the one that comes to rest on the root.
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
      // Four degrees up the scale is the chord's fifth. In SunnyStreet, chord 4 has root note 60 -
      // 24 + 7 = 43 and fifth 50.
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
            // Odd eighths jump an octave above the root.
            bass.Note(s.bass, t0 + i * eighth, eighth * 0.7, static_cast<float>(rootNote + (i % 2) * 12), 1.0f);
          }
          break;
        case BassStyle::Syncopated: {
          // Onsets and lengths tile the bar's eight slots without a gap: 0 to 3, 3 to 4, 4 to 6, 6
          // to 8. The notes are root, root, fifth and the root an octave up.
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
          // Odd bars move to the fifth in their second half; even bars stay on the root.
          bass.Note(s.bass, t0 + 2 * beat, beat * 1.9, static_cast<float>(b % 2 ? fifth : rootNote), 0.9f);
          break;
      }
    }
    mix.Add(bass.Level(s.bassLevel));
  }
  {
    Loop drums(s.seconds);
    // The fill comes in bars 3, 7, 11 and 15, at the end of each phrase.
    for (int b = 0; b < kBars; ++b) Drums(s, drums, rng, b * bar, beat / 4, b % 4 == 3);
    mix.Add(drums.Level(s.drumLevel));
  }
  {
    Loop chords(s.seconds);
    for (int b = 0; b < kBars; ++b) {
      const double t0 = b * bar;
      const int chord = s.progression[static_cast<size_t>(b % 4)];
      // Every second degree from the chord root makes a triad of the song's own scale, so major or
      // minor follows from the degree: chord 0 on root 60 in major gives 48, 52, 55.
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
            // Runs up and back down in eight steps, 0 1 2 3 3 2 1 0, so the top and bottom notes
            // each sound twice in a row.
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
        // Phrase-relative bars become song time here: phrase 2, bar 1, slot 4 starts in bar 9,
        // which at 0.5 s a beat is 18 + 1 = 19 s.
        const double t = (p * 4 + n.bar) * bar + n.slot * eighth;
        const float velocity = n.slot % 2 ? 0.8f : 1.0f;
        lead.Note(s.lead, t, n.slots * eighth * 0.88, static_cast<float>(Pitch(s, n.degree, 0)), velocity);
      }
    }
    lead.Level(s.leadLevel);
    if (s.echo) {
      // The delay is three quarters of a beat, so it stays in rhythm at any song length.
      mix.Echo(lead.samples(), beat * 0.75, 0.35f, 0.45f);
    } else {
      mix.Add(lead.samples());
    }
  }
  // Comes after all four parts are in, since each one changes the peak of the sum.
  mix.Normalize(0.89f);
  std::vector<int16_t> pcm(mix.samples().size());
  // The clamp must come before the conversion: a sample beyond full scale would not fit int16_t.
  // Full scale maps to 32767 either way, so -32768 is not used.
  std::transform(mix.samples().begin(), mix.samples().end(), pcm.begin(),
                 [](float v) { return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)); });
  return pcm;
}

// The entries are filled by position, so their order must match Song's fields. The length also
// sets the tempo: RushHour's 24 s make 160 beats a minute, ParkWalk's 36 s about 107. Progressions
// count degrees from 0, so {0, 4, 5, 3} is I, V, vi, IV. A new progression needs four entries, and
// each drum pattern sixteen characters.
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
      {"Cover_SunnyStreet",
       32.0,
       60,
       &kMajor,
       {0, 4, 5, 3},
       squareLead,
       triBass,
       squareStab,
       BassStyle::Octaves,
       ChordStyle::Offbeat,
       "x...x...x...x...",
       "....x.......x...",
       "x.x.x.x.x.x.x.x.",
       0.20f,
       0.15f,
       0.08f,
       0.14f,
       false,
       11u},
      {"Cover_NeonAvenue",
       28.0,
       57,
       &kMinor,
       {0, 5, 2, 6},
       sawLead,
       sawBass,
       sawPad,
       BassStyle::Eighths,
       ChordStyle::Pad,
       "x...x...x...x...",
       "....x.......x...",
       "..o...o...o...o.",
       0.18f,
       0.16f,
       0.09f,
       0.15f,
       true,
       23u},
      {"Cover_RushHour",
       24.0,
       62,
       &kMinor,
       {0, 6, 5, 4},
       pulseLead,
       squareBass,
       pulseArp,
       BassStyle::Eighths,
       ChordStyle::Arpeggio,
       "x.....x.x.......",
       "....x.......x...",
       "xxxxxxxxxxxxxxxx",
       0.19f,
       0.15f,
       0.08f,
       0.15f,
       false,
       37u},
      {"Cover_ParkWalk",
       36.0,
       65,
       &kMajor,
       {0, 3, 1, 4},
       fluteLead,
       triBass,
       triPad,
       BassStyle::Halves,
       ChordStyle::Pad,
       "x.......x.......",
       "....x.......x...",
       "x...x...x...x...",
       0.20f,
       0.13f,
       0.09f,
       0.08f,
       true,
       41u},
      {"Cover_Skyline",
       30.0,
       64,
       &kMinor,
       {5, 3, 0, 4},
       sineLead,
       fmBass,
       pulseArp,
       BassStyle::Syncopated,
       ChordStyle::Arpeggio,
       "x..x..x...x.....",
       "....x.......x...",
       "x.x.x.x.x.x.x.x.",
       0.18f,
       0.16f,
       0.08f,
       0.13f,
       true,
       53u},
      {"Cover_Crosswalk",
       26.0,
       62,
       &kDorian,
       {0, 3, 0, 6},
       bellLead,
       squareBass,
       squareStab,
       BassStyle::Syncopated,
       ChordStyle::Offbeat,
       "x...x...x...x...",
       "....x..x....x...",
       "x.xxx.xxx.xxx.xx",
       0.20f,
       0.15f,
       0.08f,
       0.14f,
       false,
       67u},
  };
}

// Slower than the covers, at 64 beats in 40 s or 96 a minute. The kick and snare rows are empty,
// yet Drums still adds its four snare steps at the end of each fourth bar.
Song MenuSong() {
  const Instrument bell = With(Make(Wave::Fm, 0.004f, 0.6f, 0.2f, 0.35f, 5000.0f), 0.0f, 0.0f, 1.1f, 2.0f);
  const Instrument softBass = Make(Wave::Sine, 0.02f, 1.0f, 0.7f, 0.15f, 1200.0f);
  const Instrument pad = With(Make(Wave::Triangle, 0.6f, 2.5f, 0.8f, 0.4f, 1600.0f), 0.0f, 8.0f);
  return {"MenuMusic",
          40.0,
          62,
          &kMajor,
          {0, 5, 3, 4},
          bell,
          softBass,
          pad,
          BassStyle::Halves,
          ChordStyle::Pad,
          "................",
          "................",
          "....x.......x...",
          0.16f,
          0.10f,
          0.12f,
          0.015f,
          true,
          5u};
}

std::vector<float> Blip() {
  // Two quick rising square notes, like picking up a coin. Rendered in a longer loop so nothing wraps.
  Loop l(0.3);
  Instrument coin = Make(Wave::Square, 0.001f, 0.08f, 0.4f, 0.03f, 7000.0f);
  l.Note(coin, 0.0, 0.035, 83.0f, 0.8f);   // B5
  l.Note(coin, 0.035, 0.08, 88.0f, 1.0f);  // E6
  // The second note is held until 0.115 s, so the cut at 0.15 s leaves it a short tail. The loop
  // must stay longer than the part copied out.
  std::vector<float> v(l.samples().begin(), l.samples().begin() + static_cast<long>(0.15 * kRate));
  return Finish(std::move(v), 0.03, 0.8f);
}

std::vector<float> Chime() {
  // A coin landing in the wallet: three bright bell pings rising, softer than the meeting blip.
  Loop l(0.6);
  Instrument bell = With(Make(Wave::Fm, 0.001f, 0.12f, 0.0f, 0.12f, 8000.0f), 0.0f, 0.0f, 0.6f, 3.0f);
  const std::array<float, 3> notes{88, 92, 95};
  // Starts at 0, 0.06 and 0.12 s with notes 0.1 s long, so each ping overlaps the next; the notes
  // form an E major triad.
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
  // The run's last note starts at 0.28 s and is held to 0.40 s, overlapping the chord that enters
  // at 0.36 s so that no gap opens between them.
  for (size_t i = 0; i < run.size(); ++i) l.Note(brass, 0.07 * static_cast<double>(i), 0.12, run[i], 0.8f);
  for (float n : {72.0f, 76.0f, 79.0f, 84.0f}) l.Note(brass, 0.36, 0.9, n, 0.55f);
  // Sparkles: high bell pings at fixed pseudo-random times.
  Instrument ping = With(Make(Wave::Fm, 0.001f, 0.08f, 0.0f, 0.08f, 8000.0f), 0.0f, 0.0f, 0.8f, 4.0f);
  // A fixed seed of its own gives the same sparkles on each call.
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
    // Begins with the chord and leaves the run untouched. The gain swings between 0.75 and 1.0
    // eleven times a second, so it only ever lowers the level.
    if (t > 0.36f) v[i] *= 1.0f - 0.25f * (0.5f + 0.5f * Sine(Frac(11.0f * t)));
  }
  return Finish(std::move(v), 0.4, 0.85f);
}

}  // namespace tagalong::songs
