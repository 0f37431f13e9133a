#include "platform/core/routine.h"

#include <algorithm>

namespace tg {
namespace {
// Fixed frame times add up with rounding error; a wait is over when it is due within this margin.
constexpr double kTimeEpsilon = 1e-6;

bool Ready(RoutineWait& w, const GameTime& now) {
  if (now.frameCount <= w.sinceFrame) return false;
  switch (w.kind) {
    case RoutineWait::Kind::Seconds:
      return now.time + kTimeEpsilon >= w.deadline;
    case RoutineWait::Kind::Until:
      return !w.until || w.until(w.untilState);
    case RoutineWait::Kind::NextFrame:
    case RoutineWait::Kind::None:
      return true;
  }
  return true;
}
}  // namespace

void RoutineSet::Start(Routine routine, const GameTime& now) {
  if (!routine.valid()) return;
  routines_.push_back(std::move(routine));
  ++depth_;
  Resume(routines_.size() - 1, now);
  --depth_;
  Compact();
}

void RoutineSet::Step(const GameTime& now) {
  ++depth_;
  // Routines started during this step are already past their first step.
  const size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    Routine& r = routines_[i];
    if (r.done() || r.handle().promise().cancelled) continue;
    if (Ready(r.handle().promise().wait, now)) Resume(i, now);
  }
  --depth_;
  Compact();
}

void RoutineSet::Resume(size_t index, const GameTime& now) {
  Routine::Handle h = routines_[index].handle();
  auto& p = h.promise();
  p.running = true;
  h.resume();
  p.running = false;
  if (p.cancelled || h.done()) {
    if (p.failure) failures_.push_back(std::exchange(p.failure, nullptr));
    routines_[index].Reset();
    return;
  }
  p.wait.sinceFrame = now.frameCount;
  if (p.wait.kind == RoutineWait::Kind::Seconds) p.wait.deadline = now.time + p.wait.seconds;
}

void RoutineSet::StopAll() {
  // A local's destructor may stop or start routines of this set again: index loop, no compaction inside.
  ++depth_;
  for (size_t i = 0; i < routines_.size(); ++i) {
    Routine& r = routines_[i];
    if (!r.valid()) continue;
    auto& p = r.handle().promise();
    p.cancelled = true;
    // A routine that is running right now (it stopped its own owner) ends when it next suspends.
    if (!p.running) routines_[i].Reset();
  }
  --depth_;
  Compact();
}

size_t RoutineSet::running() const {
  return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(), [](const Routine& r) {
    return !r.done() && !r.handle().promise().cancelled;
  }));
}

void RoutineSet::Compact() {
  if (depth_ > 0) return;
  std::erase_if(routines_, [](const Routine& r) { return r.done(); });
}

}  // namespace tg
