/*
 * Watches a money counter's text each frame and turns a change of its number into a short
 * animation. Update parses the text, then calls Begin when the value differs from the last target;
 * following frames advance the count and the flyer on separate clocks, and Settle hands the
 * display back to the counter. The static carried_ takes the last value across one scene load.
 */
#include "scene/gain_feedback.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"

namespace tagalong {

// Accepts digits only. The 18-character limit keeps v at or below 10^18 - 1, so the multiplication
// can't overflow int64_t.
std::optional<int64_t> CounterValue(const std::string& text) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  int64_t v = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    v = v * 10 + (ch - '0');
  }
  return v;
}

void GainFeedback::Update() {
  if (!Counter || !Shown) return;
  const std::optional<int64_t> value = CounterValue(Counter->text);
  tg::SceneManager& scenes = engine().scenes();
  // A text that is no number ends the count and forgets the baseline, so the next number is
  // adopted without being taken for a gain.
  if (!value) {
    Settle();
    known_ = false;
    return;
  }
  if (!known_) {
    known_ = true;
    target_ = shown_ = *value;
    // A reload right after this counter last showed a value: count up from it to the first larger
    // value shown (the menu shows its placeholder until start-up fills the wallet).
    if (CarriedOverReloads && carried_ && carried_->scenes == &scenes && carried_->loads + 1 == scenes.loadsDone())
      pending_ = carried_->value;
  } else if (*value != target_) {
    // With 500 carried over and a first text of "0", pending_ waits; when the text becomes "700",
    // the count runs from 500 and the flyer reads "+200". Without a usable carried value it starts
    // from shown_, so a change in mid-count goes on from the number on screen.
    Begin(pending_ && *pending_ < *value ? *pending_ : shown_, *value);
    pending_.reset();
  }
  if (pending_ && *pending_ < target_) {
    Begin(*pending_, target_);
    pending_.reset();
  }
  if (CarriedOverReloads) carried_ = Carried{&scenes, scenes.loadsDone(), *value};

  const float dt = engine().time().deltaTime;
  if (counting_) {
    countTime_ += dt;
    const float u = std::min(1.0f, countTime_ / kCountSeconds);
    // Fast first, then slowing: halfway through the time, 100 to 200 already shows 175.
    const float eased = 1.0f - (1.0f - u) * (1.0f - u);
    shown_ = u >= 1.0f ? target_ : from_ + std::llround(static_cast<double>(target_ - from_) * eased);
    Shown->text = std::to_string(shown_);
    Shown->fontSize = Counter->fontSize;
    Shown->minFontSize = Counter->minFontSize;
    Shown->color = Counter->color;
    Shown->outline = Counter->outline;
    if (u >= 1.0f) Settle();
    if (Chip) {
      const float s = 1.0f + 0.12f * std::sin(3.14159265f * std::min(1.0f, countTime_ / 0.3f));
      Chip->transform().localScale = {s, s, 1.0f};
    }
  }
  if (Flyer && flyTime_ < kFlySeconds) {
    flyTime_ += dt;
    const float u = std::min(1.0f, flyTime_ / kFlySeconds);
    auto* rt = Flyer->gameObject().GetComponent<tg::RectTransform>();
    if (rt) rt->anchoredPosition = flyerHome_ + tg::Vec2(0.0f, -150.0f + 130.0f * u);  // up into the counter
    Flyer->color.w = 1.0f - u * u;
    Flyer->outline.w = Flyer->color.w;
    if (u >= 1.0f) Flyer->gameObject().SetActive(false);
  }
}

// Needs Counter and Shown set, which Update has checked.
void GainFeedback::Begin(int64_t from, int64_t to) {
  from_ = from;
  target_ = to;
  countTime_ = 0.0f;
  counting_ = true;
  Counter->enabled = false;
  Shown->enabled = true;
  Shown->text = std::to_string(from);
  if (to <= from) return;  // a purchase or a new game: counted down, nothing gained
  ++gains_;
  if (Flyer) {
    auto* rt = Flyer->gameObject().GetComponent<tg::RectTransform>();
    if (rt && flyTime_ >= kFlySeconds) flyerHome_ = rt->anchoredPosition;
    Flyer->text = "+" + std::to_string(to - from);
    flyTime_ = 0.0f;
    Flyer->gameObject().SetActive(true);
  }
  if (Sound) Sound->PlayOneShot(Sound->clip);
}

void GainFeedback::Settle() {
  counting_ = false;
  shown_ = target_;
  if (Counter) Counter->enabled = true;
  if (Shown) Shown->enabled = false;
  if (Chip) Chip->transform().localScale = {1.0f, 1.0f, 1.0f};
}

}  // namespace tagalong
