#pragma once
// Feedback on a gain of a money counter, without touching what the game stores or when: it only reads
// the counter's text, which the game writes with the exact value. When that value changes, the number
// shown counts to it over kCountSeconds (a copy of the text drawn in the counter's place; the counter's
// own text keeps the exact value and comes back when the count ends), a "+N" rises from the counter
// and fades, the counter's chip swells once and, with a sound set, coins chime.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/audio/audio.h"
#include "platform/core/game_object.h"
#include "platform/ui/ui.h"

namespace tagalong {

class GainFeedback : public tg::Behaviour {
 public:
  static constexpr float kCountSeconds = 0.6f;
  static constexpr float kFlySeconds = 0.9f;

  tg::Text* Counter = nullptr;       // the game's text; never written here but for its enabled flag
  tg::Text* Shown = nullptr;         // the number while counting, over the counter's rect
  tg::Text* Flyer = nullptr;         // "+N", its object shown while flying
  tg::GameObject* Chip = nullptr;    // swells at a gain; may be null
  tg::AudioSource* Sound = nullptr;  // plays its clip at a gain; may be null
  // Counts from the value this counter showed before a scene reload (a finished game, a money bonus).
  bool CarriedOverReloads = false;

  void Update() override;

  bool counting() const { return counting_; }
  int64_t shownValue() const { return shown_; }
  int gains() const { return gains_; }  // gains seen since the scene loaded

  static void ResetStatics() { carried_.reset(); }

 private:
  struct Carried {
    const void* scenes;
    int loads;
    int64_t value;
  };
  void Begin(int64_t from, int64_t to);
  void Settle();

  bool known_ = false, counting_ = false;
  int64_t from_ = 0, target_ = 0, shown_ = 0;
  float countTime_ = 0.0f, flyTime_ = kFlySeconds;
  int gains_ = 0;
  std::optional<int64_t> pending_;  // carried over a reload, not counted from yet
  tg::Vec2 flyerHome_{0.0f};
  // The wallet as last shown, kept over reloads of the same scene manager.
  static inline std::optional<Carried> carried_;
};

// A number that stays one line: read a whole integer from a counter's text, or nothing.
std::optional<int64_t> CounterValue(const std::string& text);

}  // namespace tagalong
