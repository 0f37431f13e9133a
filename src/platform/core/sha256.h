#pragma once
// SHA-256 (FIPS 180-4) over libcrypto, built for many short inputs: the digest
// method is fetched once and one context is reused for every call.
#include <array>
#include <cstdint>
#include <string_view>

// libcrypto's opaque types; its headers stay in the .cpp.
struct evp_md_st;
struct evp_md_ctx_st;

namespace tg {

class Sha256 {
 public:
  using Hash = std::array<uint8_t, 32>;

  Sha256() noexcept;
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  // Digest of a followed by b, without joining them into one buffer.
  // Never fails: if libcrypto refuses, the portable code gives the same digest.
  Hash Digest(std::string_view a, std::string_view b = {}) noexcept;

  // The calling thread's instance, so callers need not own one.
  static Sha256& ThreadDefault() noexcept;

  // Plain C++ SHA-256, the fallback when libcrypto cannot provide one.
  static Hash Portable(std::string_view a, std::string_view b = {}) noexcept;

 private:
  bool DigestWithLibcrypto(std::string_view a, std::string_view b, Hash& out) noexcept;

  evp_md_st* md_ = nullptr;
  evp_md_ctx_st* ctx_ = nullptr;
};

}  // namespace tg
