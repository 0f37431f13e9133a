#pragma once
// A state-machine animator reduced to what the game uses: named bool parameters, a playback speed,
// and a pose function that the scene supplies (it poses the model from the parameters and the time).
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/game_object.h"

namespace tg {

class Animator : public Component {
 public:
  // Called every frame while active and enabled, after time has moved on by dt * speed.
  using Pose = std::function<void(Animator& animator, float scaledDt)>;

  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  bool HasParameter(std::string_view name) const;
  // Parameters must be declared by the scene; setting an undeclared one does nothing. Declaring a
  // name again sets its value.
  void DeclareBool(std::string name, bool initial = false);
  // Declared parameters in declaration order.
  const std::vector<std::pair<std::string, bool>>& parameters() const { return bools_; }

  // A parameter's slot, for code that reads or writes it every frame: no name lookup. kNoParameter
  // for an undeclared name; reading that slot gives false, writing it does nothing.
  static constexpr int kNoParameter = -1;
  int ParameterIndex(std::string_view name) const;
  void SetBool(int index, bool value);
  bool GetBool(int index) const;

  float speed = 1.0f;
  Pose pose;
  float time() const { return time_; }  // animation time, scaled by speed

  // Engine side.
  void Advance(float dt);

 protected:
  void OnAdded() override;
  void OnRemoved() override;

 private:
  std::vector<std::pair<std::string, bool>> bools_;  // a handful: a scan beats a tree
  float time_ = 0.0f;
};

}  // namespace tg
