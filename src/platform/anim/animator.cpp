/*
 * Holds named bools in a flat list and runs a scaled clock that drives the pose function. The name
 * overloads find a slot through ParameterIndex and then share the range-checked index versions. A
 * slot once looked up stays valid, because entries are added at the end and not removed.
 */
#include "platform/anim/animator.h"

#include "platform/core/scene.h"

namespace tg {

int Animator::ParameterIndex(std::string_view name) const {
  for (size_t i = 0; i < bools_.size(); ++i)
    if (bools_[i].first == name) return static_cast<int>(i);
  return kNoParameter;
}

void Animator::SetBool(int index, bool value) {
  if (index >= 0 && static_cast<size_t>(index) < bools_.size()) bools_[static_cast<size_t>(index)].second = value;
}

bool Animator::GetBool(int index) const {
  return index >= 0 && static_cast<size_t>(index) < bools_.size() && bools_[static_cast<size_t>(index)].second;
}

void Animator::SetBool(std::string_view name, bool value) { SetBool(ParameterIndex(name), value); }

bool Animator::GetBool(std::string_view name) const { return GetBool(ParameterIndex(name)); }

bool Animator::HasParameter(std::string_view name) const { return ParameterIndex(name) != kNoParameter; }

void Animator::DeclareBool(std::string name, bool initial) {
  if (const int i = ParameterIndex(name); i != kNoParameter)
    bools_[static_cast<size_t>(i)].second = initial;
  else
    bools_.emplace_back(std::move(name), initial);
}

void Animator::Advance(float dt) {
  // While inactive the clock stands still, so animation resumes where it stopped. With dt 0.02 and
  // speed 0.5, both the clock and the pose get 0.01.
  if (!isActiveAndEnabled()) return;
  const float scaled = dt * speed;
  time_ += scaled;
  if (pose) pose(*this, scaled);
}

void Animator::OnAdded() { scene().Register<Animator>(this); }
void Animator::OnRemoved() { scene().Unregister<Animator>(this); }

}  // namespace tg
