#include "platform/anim/animator.h"

#include "platform/core/scene.h"

namespace tg {

void Animator::SetBool(std::string_view name, bool value) {
  auto it = bools_.find(name);
  if (it != bools_.end()) it->second = value;
}

bool Animator::GetBool(std::string_view name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

bool Animator::HasParameter(std::string_view name) const { return bools_.find(name) != bools_.end(); }

void Animator::DeclareBool(std::string name, bool initial) { bools_[std::move(name)] = initial; }

void Animator::Advance(float dt) {
  if (!isActiveAndEnabled()) return;
  const float scaled = dt * speed;
  time_ += scaled;
  if (pose) pose(*this, scaled);
}

void Animator::OnAdded() { scene().Register<Animator>(this); }
void Animator::OnRemoved() { scene().Unregister<Animator>(this); }

}  // namespace tg
