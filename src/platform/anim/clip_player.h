#pragma once
// Named clips that play and stop. A clip animates through its tracks (each a function of the clip's
// time) and calls bound operations at given times.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/game_object.h"

namespace tg {

// An operation of a behaviour, bound by name in the scene (buttons, clip events).
struct Operation {
  std::string name;
  std::function<void()> call;
  explicit operator bool() const { return static_cast<bool>(call); }
  void operator()() const {
    if (call) call();
  }
};

struct ClipEvent {
  float time = 0.0f;
  Operation operation;
};

struct Clip {
  std::string name;
  float length = 0.0f;
  bool loop = false;
  std::vector<std::function<void(float t)>> tracks;
  std::vector<ClipEvent> events;
};

class ClipPlayer : public Component {
 public:
  Clip& AddClip(Clip clip);
  Clip* GetClip(std::string_view name);
  const std::vector<Clip>& clips() const { return clips_; }

  // Starts the clip from its beginning, unless it is already playing: then it goes on undisturbed.
  // A stopped or finished clip starts again. Other clips go on playing.
  void Play(std::string_view name);
  void Stop(std::string_view name);
  void Stop();
  bool IsPlaying(std::string_view name) const;
  // Clips started so far, in order (for tests and the automation).
  const std::vector<std::string>& history() const { return history_; }

  // Engine side: moves every playing clip on by dt, applying its tracks and firing its events.
  void Advance(float dt);

 protected:
  void OnAdded() override;
  void OnRemoved() override;

 private:
  struct Playing {
    size_t clip;
    float time;
    bool fresh;  // not yet advanced: events at time 0 are still due
  };
  std::vector<Clip> clips_;
  std::vector<Playing> playing_;
  std::vector<Playing> advancing_;  // what played when this advance began
  std::vector<std::string> history_;
};

}  // namespace tg
