#pragma once
// What libc++ 13 (Debian's emscripten) lacks of C++20 and the code uses. Included first in every
// file of the web build; gone once the toolchain's library has them.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <type_traits>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#include <experimental/coroutine>
#include <utility>

namespace std {
// The coroutine support of the Coroutines TS, under its C++20 names.
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;

template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>) To
    bit_cast(const From& from)
noexcept {
  To to;
  std::memcpy(&to, &from, sizeof(To));
  return to;
}

// Floating-point from_chars for plain decimal numbers, as the script and settings parsers use it.
// strtod reads the C locale, which the game never changes.
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
  char buffer[128];
  const size_t n = static_cast<size_t>(last - first);
  if (n == 0 || n >= sizeof buffer || first[0] == ' ' || first[0] == '+' || first[0] == '\t')
    return {first, errc::invalid_argument};
  std::memcpy(buffer, first, n);
  buffer[n] = '\0';
  char* end = nullptr;
  const double v = std::strtod(buffer, &end);
  if (end == buffer) return {first, errc::invalid_argument};
  value = v;
  return {first + (end - buffer), errc()};
}
}  // namespace std
#endif

#if defined(__EMSCRIPTEN__) && !defined(RENAME_NOREPLACE)
// Not in emscripten's libc: callers fall back on plain rename when it says ENOSYS.
#define RENAME_NOREPLACE (1 << 0)
inline int renameat2(int, const char*, int, const char*, unsigned) {
  errno = ENOSYS;
  return -1;
}
#endif
