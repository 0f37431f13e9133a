#pragma once
// Typed, tamper-evident preferences over the platform storage. Key names reach
// the platform only as SHA-256 hex, values only masked, and beside each value a
// check entry makes an edited value read as the caller's default.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tagalong {

// The platform keys of a name are computed once per thread and kept; values are not: every call asks
// the storage and checks what it finds.
// Keys must not begin with "_": that is where the check entries live.
class SafePrefs {
 public:
  SafePrefs() = delete;

  static void SetInt(std::string_view key, int32_t value);
  static int32_t GetInt(std::string_view key, int32_t defaultValue);
  static int32_t GetInt(std::string_view key) { return GetInt(key, 0); }

  // Stored as the float's bit pattern; reading a key with the other type reinterprets it.
  static void SetFloat(std::string_view key, float value);
  static float GetFloat(std::string_view key, float defaultValue);
  static float GetFloat(std::string_view key) { return GetFloat(key, 0.0f); }

  // True when the value exists and passes its check.
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);

  // The platform key of a text: 64 upper-case hex digits of SHA-256 of its UTF-8 bytes.
  static std::string StringHash(std::string_view text);

 private:
  // Save-format constants. Changing either one makes every value already stored
  // read back as its caller's default. The multiplier must stay odd.
  static constexpr int32_t salt = 0x3C6EF372;
  static constexpr int32_t IntHash(int32_t x) {
    // >> on int32_t is an arithmetic shift (C++20); multiply unsigned so overflow wraps.
    const auto mul = [](int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) * 0x45D9F3Bu); };
    x ^= x >> 16;
    x = mul(x);
    x ^= x >> 16;
    x = mul(x);
    x ^= x >> 16;
    return x;
  }

  // The unmasked word under key, or nothing if it is missing or fails its check.
  static std::optional<int32_t> ReadWord(std::string_view key);
  static void WriteWord(std::string_view key, int32_t word);
};

}  // namespace tagalong
