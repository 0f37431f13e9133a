#pragma once
// Timed routines as C++20 coroutines.
//
//   tg::Routine Blink(Light& l) { for (;;) { l.on = !l.on; co_await tg::WaitForSeconds{0.5}; } }
//   behaviour.StartRoutine(Blink(light));
//
// A started routine runs at once, inside StartRoutine, up to its first wait. It is resumed by the
// engine once per frame at most, never in the frame in which it began to wait. It belongs to the
// behaviour that started it and is destroyed (its locals' destructors run) when that behaviour's
// object is deactivated or destroyed, or the scene is unloaded. A routine that throws ends there
// (its locals are released as at any other end) and the engine counts the failure like one of a
// behaviour's hooks (Engine::failures), while its owner and the owner's other routines go on.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/game_time.h"

namespace tg {

struct RoutineWait {
  enum class Kind { None, Seconds, Until, NextFrame };
  Kind kind = Kind::None;
  double seconds = 0.0;
  double deadline = 0.0;
  // Points into the awaiter, which stays in the routine's frame while it waits.
  bool (*until)(void*) = nullptr;
  void* untilState = nullptr;
  uint64_t sinceFrame = 0;
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    bool running = false;
    bool cancelled = false;
    std::exception_ptr failure;  // what ended it, until its set hands it on
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { failure = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool valid() const { return static_cast<bool>(h_); }
  bool done() const { return !h_ || h_.done(); }
  Handle handle() const { return h_; }
  void Reset() {
    // Cleared before the frame goes: a local's destructor may reach this routine again.
    if (Handle h = std::exchange(h_, {})) h.destroy();
  }

 private:
  Handle h_;
};

// Waits the given seconds of game time.
struct WaitForSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = RoutineWait{RoutineWait::Kind::Seconds, seconds, 0.0, nullptr, nullptr, 0};
  }
  void await_resume() const noexcept {}
};

// Waits until the predicate is true; it is checked once per frame.
//
//   co_await tg::WaitUntil{[&door] { return door.open; }};
//
// The awaiter lives in the routine's frame while it waits, so the wait only points at it. It must be
// trivially destructible, because g++ 12 destroys temporaries of a co_await operand twice: a predicate
// that owns memory (a std::function, captured strings) is named first and then held by reference.
template <class Predicate>
struct WaitUntil {
  Predicate predicate;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept {
    static_assert(std::is_trivially_destructible_v<WaitUntil>,
                  "name a predicate that owns memory before awaiting it: WaitUntil{named}");
    h.promise().wait = RoutineWait{RoutineWait::Kind::Until, 0.0, 0.0, &Check, this, 0};
  }
  void await_resume() const noexcept {}

 private:
  static bool Check(void* self) { return static_cast<WaitUntil*>(self)->predicate(); }
};
template <class P>
WaitUntil(P&) -> WaitUntil<P&>;
template <class P>
WaitUntil(P&&) -> WaitUntil<std::remove_cvref_t<P>>;

// Waits for the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = RoutineWait{RoutineWait::Kind::NextFrame, 0.0, 0.0, nullptr, nullptr, 0};
  }
  void await_resume() const noexcept {}
};

// The routines of one owner.
class RoutineSet {
 public:
  void Start(Routine routine, const GameTime& now);
  void Step(const GameTime& now);
  void StopAll();
  size_t running() const;
  // What ended routines of this set since the last call, oldest first.
  std::vector<std::exception_ptr> TakeFailures() { return std::exchange(failures_, {}); }

 private:
  void Resume(size_t index, const GameTime& now);
  void Compact();

  std::vector<Routine> routines_;
  std::vector<std::exception_ptr> failures_;
  int depth_ = 0;  // nested Start/Step calls; the list is only compacted at depth 0
};

}  // namespace tg
