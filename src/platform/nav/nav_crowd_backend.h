#pragma once
// For the crowd backends only (nav_crowd.cpp natively, nav_crowd_web.cpp in the browser): the part
// of a step they share.
#include <utility>

#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_crowd.h"

namespace tg {

template <class Backend>
bool NavCrowd::Enrolled(Backend& w, NavCrowd& owner, NavMeshAgent& a, bool& hadOverride) {
  hadOverride = false;
  if (a.crowd_ && a.crowd_ != &owner) return false;  // another crowd's
  const bool wanted = a.isActiveAndEnabled();
  hadOverride = std::exchange(a.hasVelocityOverride_, false);
  if (a.crowdIndex_ >= 0 && !wanted) w.Leave(a);
  return wanted && (a.crowdIndex_ >= 0 || w.Join(a));
}

}  // namespace tg
