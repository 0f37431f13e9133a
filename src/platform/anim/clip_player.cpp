#include "platform/anim/clip_player.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene.h"

namespace tg {

Clip& ClipPlayer::AddClip(Clip clip) {
  clips_.push_back(std::move(clip));
  return clips_.back();
}

Clip* ClipPlayer::GetClip(std::string_view name) {
  for (auto& c : clips_)
    if (c.name == name) return &c;
  return nullptr;
}

void ClipPlayer::Play(std::string_view name) {
  for (size_t i = 0; i < clips_.size(); ++i) {
    if (clips_[i].name != name) continue;
    // Asked every frame by behaviours that hold an animation: a playing clip goes on where it is.
    // A non-looping clip standing at its end (an event there playing it again) counts as finished.
    const Clip& clip = clips_[i];
    auto it = std::find_if(playing_.begin(), playing_.end(), [&](const Playing& p) { return p.clip == i; });
    if (it != playing_.end()) {
      const bool atEnd = !clip.loop && !it->fresh && it->time >= clip.length;
      if (!atEnd) return;
      playing_.erase(it);
    }
    playing_.push_back({i, 0.0f, true});
    history_.emplace_back(name);
    return;
  }
}

void ClipPlayer::Stop(std::string_view name) {
  std::erase_if(playing_, [&](const Playing& p) { return clips_[p.clip].name == name; });
}

void ClipPlayer::Stop() { playing_.clear(); }

bool ClipPlayer::IsPlaying(std::string_view name) const {
  return std::any_of(playing_.begin(), playing_.end(), [&](const Playing& p) { return clips_[p.clip].name == name; });
}

void ClipPlayer::Advance(float dt) {
  if (!isActiveAndEnabled()) return;
  // Events may play or stop clips: work on a copy of what plays now (a member, so no allocation).
  advancing_.assign(playing_.begin(), playing_.end());
  for (const Playing& p : advancing_) {
    auto it = std::find_if(playing_.begin(), playing_.end(), [&](const Playing& q) { return q.clip == p.clip; });
    if (it == playing_.end() || it->time != p.time || it->fresh != p.fresh) continue;  // stopped or restarted
    const Clip& clip = clips_[p.clip];
    const bool loop = clip.loop;
    const float from = p.time;
    float to = from + dt;
    bool ended = false;
    if (!loop && to >= clip.length) {
      to = clip.length;
      ended = true;
    }
    it->time = to;
    it->fresh = false;
    const float sample = loop && clip.length > 0.0f ? std::fmod(to, clip.length) : to;
    for (const auto& track : clip.tracks) track(sample);
    // Events between from and to (inclusive of the start on the first advance), laps for looping clips.
    const float lapLen = clip.length > 0.0f ? clip.length : 1.0f;
    const int lapFrom = loop ? static_cast<int>(std::floor(from / lapLen)) : 0;
    const int lapTo = loop ? static_cast<int>(std::floor(to / lapLen)) : 0;
    // The events as they stand now; an event may add clips or events, so each is looked up afresh
    // and the one that fires is called from a copy.
    const size_t eventCount = clip.events.size();
    for (int lap = lapFrom; lap <= lapTo; ++lap) {
      for (size_t i = 0; i < eventCount && i < clips_[p.clip].events.size(); ++i) {
        const ClipEvent& e = clips_[p.clip].events[i];
        const float at = loop ? e.time + lap * lapLen : e.time;
        const bool due = p.fresh ? (at >= from && at <= to) : (at > from && at <= to);
        if (!due || !e.operation) continue;
        const std::function<void()> call = e.operation.call;
        call();
      }
    }
    if (ended) {
      auto again = std::find_if(playing_.begin(), playing_.end(), [&](const Playing& q) { return q.clip == p.clip; });
      if (again != playing_.end() && again->time == to && !again->fresh) playing_.erase(again);
    }
  }
}

void ClipPlayer::OnAdded() { scene().Register<ClipPlayer>(this); }
void ClipPlayer::OnRemoved() { scene().Unregister<ClipPlayer>(this); }

}  // namespace tg
