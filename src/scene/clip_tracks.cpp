/*
 * Builds clips that show, scale and shake game objects: tracks set a pose from the clip's time,
 * and events at time 0 hold what must happen once. SwitchTab extends PopIn, and both add their
 * events through AtStart. Clips keep raw pointers, so the objects must outlive them.
 */
#include "scene/clip_tracks.h"

#include <algorithm>
#include <cmath>

#include "platform/core/math.h"

namespace tagalong {
namespace {

constexpr float kTau = 6.2831853f;

void SetScale(tg::GameObject* o, float s) { o->transform().localScale = {s, s, 1.0f}; }

// Ease-out growth from 0.85 to 1 over `length`.
float PopScale(float t, float length) {
  // A length of 0 or less counts as finished, which avoids dividing by it. Halfway, u = 0.5 gives
  // 0.85 + 0.15 * 0.75 = 0.9625.
  const float u = length > 0.0f ? std::clamp(t / length, 0.0f, 1.0f) : 1.0f;
  return 0.85f + 0.15f * (1.0f - (1.0f - u) * (1.0f - u));
}

}  // namespace

tg::Clip PopIn(std::string name, tg::GameObject* panel, float length) {
  tg::Clip clip{std::move(name), length, false, {}, {}};
  // Shown once, at the start, not on every sample: a press that hides the panel while it is still
  // popping in (a quick finger, or a slow phone's long frames) keeps it hidden.
  AtStart(clip, [panel] { panel->SetActive(true); });
  clip.tracks.push_back([panel, length](float t) { SetScale(panel, PopScale(t, length)); });
  return clip;
}

// The label is read from clip.name, so name the clip first.
void AtStart(tg::Clip& clip, std::function<void()> call) {
  clip.events.push_back({0.0f, tg::Operation{clip.name + " start", std::move(call)}});
}

tg::Clip SwitchTab(std::string name, tg::GameObject* show, std::vector<tg::GameObject*> hide) {
  tg::Clip clip = PopIn(std::move(name), show, 0.2f);
  AtStart(clip, [hide = std::move(hide)] {
    for (tg::GameObject* o : hide) o->SetActive(false);
  });
  return clip;
}

tg::Clip Pulse(std::string name, std::vector<tg::GameObject*> targets, float period, float amount) {
  tg::Clip clip{std::move(name), period, true, {}, {}};
  clip.tracks.push_back([targets = std::move(targets), period, amount](float t) {
    // The sine is back at 0 when t reaches period, so a repeat has no jump.
    const float s = 1.0f + amount * std::sin(t / period * kTau);
    for (tg::GameObject* o : targets) SetScale(o, s);
  });
  return clip;
}

tg::Clip Flash(std::string name, tg::GameObject* object, float length) {
  tg::Clip clip{std::move(name), length, false, {}, {}};
  clip.tracks.push_back([object, length](float t) {
    // Set on every sample, unlike in PopIn: the object is on until t reaches length, then off.
    object->SetActive(t < length);
    SetScale(object, PopScale(t, 0.2f));
  });
  return clip;
}

tg::Clip Shake(std::string name, tg::GameObject* object, float length) {
  tg::Clip clip{std::move(name), length, false, {}, {}};
  clip.tracks.push_back([object, length](float t) {
    // The swing shrinks from 0.05 radians to 0 at length, leaving the object upright.
    const float fade = std::max(0.0f, 1.0f - t / length);
    object->transform().localRotation = glm::angleAxis(0.05f * fade * std::sin(t * 45.0f), tg::Vec3(0, 0, 1));
  });
  return clip;
}

}  // namespace tagalong
