#pragma once
// A state-machine animator reduced to what the game uses: named bool parameters, a playback speed,
// and a pose function that the scene supplies (it poses the model from the parameters and the time).
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/core/game_object.h"

namespace tg {

class Animator : public Component {
 public:
  // Called every frame while active and enabled, after time has moved on by dt * speed.
  using Pose = std::function<void(Animator& animator, float scaledDt)>;

  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  bool HasParameter(std::string_view name) const;
  // Parameters must be declared by the scene; setting an undeclared one does nothing.
  void DeclareBool(std::string name, bool initial = false);
  const std::map<std::string, bool, std::less<>>& parameters() const { return bools_; }

  float speed = 1.0f;
  Pose pose;
  float time() const { return time_; }  // animation time, scaled by speed

  // Engine side.
  void Advance(float dt);

 protected:
  void OnAdded() override;
  void OnRemoved() override;

 private:
  std::map<std::string, bool, std::less<>> bools_;
  float time_ = 0.0f;
};

}  // namespace tg
