#include "persistence/safe_prefs.h"

#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/core/engine.h"
#include "platform/core/sha256.h"
#include "platform/services/prefs_storage.h"

namespace tagalong {
namespace {

// A platform key on the stack: reads happen dozens of times per shop refresh.
using HexKey = std::array<char, 64>;

// Hex encoding a nibble at a time cost about a sixth of a read, so x86 does
// sixteen bytes per step; elsewhere a table gives both digits of a byte at once.
#if defined(__SSE2__)
void EncodeHex(const tg::Sha256::Hash& digest, HexKey& hex) {
  const __m128i lowNibble = _mm_set1_epi8(0x0F);
  const __m128i nine = _mm_set1_epi8(9);
  const __m128i zero = _mm_set1_epi8('0');
  const __m128i letterGap = _mm_set1_epi8('A' - '0' - 10);
  const auto toDigits = [&](__m128i nibbles) {
    const __m128i letters = _mm_and_si128(_mm_cmpgt_epi8(nibbles, nine), letterGap);
    return _mm_add_epi8(_mm_add_epi8(nibbles, zero), letters);
  };
  for (size_t i = 0; i < digest.size(); i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&digest[i]));
    const __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), lowNibble);
    const __m128i low = _mm_and_si128(bytes, lowNibble);
    // Interleaving puts each byte's high digit first.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&hex[2 * i]), toDigits(_mm_unpacklo_epi8(high, low)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&hex[2 * i + 16]), toDigits(_mm_unpackhi_epi8(high, low)));
  }
}
#else
constexpr auto kHexPairs = [] {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::array<std::array<char, 2>, 256> pairs{};
  for (size_t i = 0; i < pairs.size(); ++i) pairs[i] = {kDigits[i >> 4], kDigits[i & 0x0F]};
  return pairs;
}();

void EncodeHex(const tg::Sha256::Hash& digest, HexKey& hex) {
  for (size_t i = 0; i < digest.size(); ++i) std::memcpy(&hex[2 * i], kHexPairs[digest[i]].data(), 2);
}
#endif

HexKey HexDigest(std::string_view a, std::string_view b = {}) {
  HexKey hex;
  EncodeHex(tg::Sha256::ThreadDefault().Digest(a, b), hex);
  return hex;
}

std::string_view View(const HexKey& hex) { return {hex.data(), hex.size()}; }

// The two platform keys of a name. The check key is the digest of "_" + name, without building that
// string.
struct PlatformKeys {
  HexKey value;
  HexKey check;
};

// Names are a fixed set in practice, read every frame; their digests are kept per thread (as the
// digest context is). Only names are cached: every read still asks the storage and checks the value.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
constexpr size_t kMaxCachedNames = 1024;  // names built on the fly cannot grow it without end

const PlatformKeys& KeysOf(std::string_view key) {
  thread_local std::unordered_map<std::string, PlatformKeys, NameHash, std::equal_to<>> cache;
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  if (cache.size() >= kMaxCachedNames) cache.clear();
  return cache.emplace(std::string(key), PlatformKeys{HexDigest(key), HexDigest("_", key)}).first->second;
}

// The running engine's store; a read with no engine about is a fault, not an empty store.
tg::PrefsStorage& Store() { return tg::Engine::currentPrefs(); }

}  // namespace

std::string SafePrefs::StringHash(std::string_view text) { return std::string(View(HexDigest(text))); }

std::optional<int32_t> SafePrefs::ReadWord(std::string_view key) {
  static_assert(IntHash(0) == 0 && IntHash(-1) == 0, "a missing check entry must still pass for 0 and -1");
  const PlatformKeys& keys = KeysOf(key);
  if (!Store().HasKey(View(keys.value))) return std::nullopt;
  const int32_t word = Store().GetInt(View(keys.value)) ^ salt;
  // A missing check entry reads as 0, which is no failure by itself.
  if (Store().GetInt(View(keys.check)) != IntHash(word)) return std::nullopt;
  return word;
}

void SafePrefs::WriteWord(std::string_view key, int32_t word) {
  const PlatformKeys& keys = KeysOf(key);
  Store().SetInt(View(keys.value), word ^ salt);
  Store().SetInt(View(keys.check), IntHash(word));
}

void SafePrefs::SetInt(std::string_view key, int32_t value) { WriteWord(key, value); }

int32_t SafePrefs::GetInt(std::string_view key, int32_t defaultValue) { return ReadWord(key).value_or(defaultValue); }

void SafePrefs::SetFloat(std::string_view key, float value) { WriteWord(key, std::bit_cast<int32_t>(value)); }

float SafePrefs::GetFloat(std::string_view key, float defaultValue) {
  const std::optional<int32_t> word = ReadWord(key);
  return word ? std::bit_cast<float>(*word) : defaultValue;
}

bool SafePrefs::HasKey(std::string_view key) { return ReadWord(key).has_value(); }

void SafePrefs::DeleteKey(std::string_view key) {
  const PlatformKeys& keys = KeysOf(key);
  Store().DeleteKey(View(keys.value));
  Store().DeleteKey(View(keys.check));
}

}  // namespace tagalong
