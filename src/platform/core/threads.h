#pragma once
// Whether this build can start a thread. The browser build without shared memory cannot: there a
// thread fails to start, and an async launch that may start one waits forever.
#include <future>

namespace tg {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kThreads = false;
#else
inline constexpr bool kThreads = true;
#endif

// The launch policy for work that may run beside the caller: deferred where there are no threads.
inline constexpr std::launch kBesideLaunch =
    kThreads ? std::launch::async | std::launch::deferred : std::launch::deferred;

}  // namespace tg
