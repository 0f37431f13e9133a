/*
 * Runs the frame loop and keeps the engines of a thread in a chain, so that stored progress finds
 * the innermost one. RunFrame moves the clock first and then takes each phase in turn. Systems,
 * tasks and behaviours are called through Guard, so one that throws is counted and the rest of the
 * frame still runs. Work that would disturb a running frame, such as posted tasks, destruction,
 * scene loads and shutdown, is held until a fixed point.
 */
#include "platform/core/engine.h"

#include <exception>
#include <utility>

#include "platform/anim/animator.h"
#include "platform/anim/clip_player.h"
#include "platform/audio/audio.h"
#include "platform/services/http_client.h"
#include "platform/services/prefs_storage.h"

namespace tg {

namespace {
// The innermost engine alive on this thread; each engine keeps the one before it.
thread_local Engine* t_innermost = nullptr;
}  // namespace

Engine::Engine(Services services, uint64_t seed)
    : services_(services), random_(seed), outer_(std::exchange(t_innermost, this)) {}

Engine::~Engine() {
  // Ends the scene while this engine is still linked, so teardown code can still reach it through
  // the chain.
  Shutdown();
  // Engines may end in any order: unlink this one wherever it sits in the chain.
  if (t_innermost == this) {
    t_innermost = outer_;
    return;
  }
  // With A, B and C made in turn and B ending first, C's outer_ moves from B to A and C stays
  // innermost.
  for (Engine* e = t_innermost; e; e = e->outer_)
    if (e->outer_ == this) {
      e->outer_ = outer_;
      break;
    }
}

PrefsStorage& Engine::currentPrefs() {
  if (!t_innermost) throw NoPrefsStore("no engine is running on this thread to hold the preferences");
  // An inner engine without a store throws; the search does not go on to the outer engine.
  if (!t_innermost->services_.prefs) throw NoPrefsStore("the running engine has no preference store");
  return *t_innermost->services_.prefs;
}

void Engine::AddSystem(FramePhase phase, std::function<void(Engine&)> system) {
  systems_[static_cast<size_t>(phase)].push_back(std::move(system));
}

void Engine::SetPaused(bool paused) {
  // The backend hears only of changes, not of repeated calls with the same value.
  if (paused_ == paused) return;
  paused_ = paused;
  if (services_.audio) services_.audio->SetPaused(paused);
}

void Engine::Post(std::function<void()> task) {
  std::lock_guard lock(postedMutex_);
  posted_.push_back(std::move(task));
}

void Engine::Guard(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    ++failures_;
    lastFailure_ = e.what();
  } catch (...) {
    ++failures_;
    lastFailure_ = "unknown exception";
  }
}

void Engine::CountFailures(const std::vector<std::exception_ptr>& failures) {
  // Rethrowing inside Guard reuses its catch clauses, so routine failures are counted the same
  // way.
  for (const std::exception_ptr& e : failures) Guard([&] { std::rethrow_exception(e); });
}

void Engine::RunSystems(FramePhase phase) {
  for (auto& s : systems_[static_cast<size_t>(phase)]) Guard([&] { s(*this); });
}

void Engine::RunPosted() {
  std::vector<std::function<void()>> tasks;
  {
    // Tasks run after the lock is released, because one that calls Post would otherwise block on
    // the mutex its own thread holds. What it posts waits for the next frame.
    std::lock_guard lock(postedMutex_);
    tasks.swap(posted_);
  }
  for (auto& t : tasks) Guard(t);
}

void Engine::RunBehaviours() {
  Scene* s = scene();
  if (!s) return;
  auto& list = s->behaviours();
  // Behaviours added during Start are started in the same pass; those added during Update, next frame.
  for (size_t i = 0; i < list.size(); ++i) {
    Behaviour* b = list[i];
    if (b && !b->started_ && b->isActiveAndEnabled()) {
      // Set before the call, so a Start that throws is not run again.
      b->started_ = true;
      Guard([b] { b->Start(); });
    }
  }
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = list[i];
    if (b && b->started_ && b->isActiveAndEnabled()) Guard([b] { b->Update(); });
  }
  // The same behaviours as the Update pass, less any that it deactivated or destroyed.
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = list[i];
    if (b && b->started_ && b->isActiveAndEnabled()) Guard([b] { b->LateUpdate(); });
  }
}

void Engine::RunFrame(float dt) {
  inFrame_ = true;
  time_.realDeltaTime = dt;
  time_.realTime += dt;
  time_.deltaTime = paused_ ? 0.0f : dt;
  time_.time += time_.deltaTime;
  // Counted before input runs, to agree with inputFrame(): at count 5 between frames it answers 6,
  // and inside the next frame it still answers 6.
  ++time_.frameCount;

  RunSystems(FramePhase::Input);  // 1
  RunPosted();
  if (services_.http) Guard([this] { services_.http->Poll(); });

  RunBehaviours();  // 2

  if (Scene* s = scene()) {  // 3
    auto& list = s->behaviours();
    for (size_t i = 0; i < list.size(); ++i)
      if (Behaviour* b = list[i]; b && b->gameObject().activeInHierarchy()) {
        // Only the object must be active here, so the routines of a disabled behaviour go on.
        b->routines_.Step(time_);
        CountFailures(b->routines_.TakeFailures());
      }
  }

  if (Scene* s = scene()) {  // 4
    const float step = time_.deltaTime;
    s->ForEach<ClipPlayer>([&](ClipPlayer& c) { Guard([&] { c.Advance(step); }); });
    s->ForEach<Animator>([&](Animator& a) { Guard([&] { a.Advance(step); }); });
  }

  RunSystems(FramePhase::Navigation);  // 5
  RunSystems(FramePhase::Physics);     // 6

  if (services_.audio) services_.audio->SetListening(scene() && AnyListenerEnabled(*scene()));  // 7
  RunSystems(FramePhase::Render);

  // Pending destruction finishes in the old scene before a load can replace it.
  if (Scene* s = scene()) s->DestroyPending();  // 8
  Guard([this] { scenes_.ApplyPendingLoad(*this); });

  if (services_.prefs) Guard([this] { services_.prefs->Flush(); });  // 9
  // Cleared before Shutdown, which would otherwise only mark itself pending again.
  inFrame_ = false;
  if (std::exchange(shutdownPending_, false)) Shutdown();
}

void Engine::RunFrames(int frames, float dt) {
  for (int i = 0; i < frames; ++i) RunFrame(dt);
}

int Engine::RunUntil(const std::function<bool()>& done, float dt, int maxFrames) {
  for (int i = 1; i <= maxFrames; ++i) {
    // The frame comes before the test, so done() already true still costs one frame and returns 1.
    RunFrame(dt);
    if (done()) return i;
  }
  return -1;
}

void Engine::Shutdown() {
  if (inFrame_) {
    shutdownPending_ = true;
    return;
  }
  shutDown_ = true;
  // Unloading comes before the flush, so values written during teardown are flushed too.
  scenes_.Unload();
  if (services_.prefs) services_.prefs->Flush();
}

}  // namespace tg
