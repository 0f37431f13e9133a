/*
 * Hashes two pieces of text as if they were joined, with the platform's crypto library first and
 * plain C++ code when that fails. Digest tries DigestWithLibcrypto, which in the browser build
 * calls mbed TLS, and otherwise returns what Portable computes. The native build reuses one
 * context per instance, so two threads must not share an instance; ThreadDefault gives each thread
 * its own.
 */
#include "platform/core/sha256.h"

#ifdef __EMSCRIPTEN__
#include <mbedtls/sha256.h>
#else
#include <openssl/evp.h>
#endif

#include <bit>

namespace tg {
namespace {

constexpr std::array<uint32_t, 64> kRound = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Streaming state of the portable digest.
class PortableSha256 {
 public:
  void Update(std::string_view data) {
    for (const char c : data) {
      block_[fill_++] = static_cast<uint8_t>(c);
      // Compress empties the block, so fill_ is below 64 whenever Update returns and Final has
      // room for its marker byte.
      if (fill_ == block_.size()) Compress();
    }
    bits_ += uint64_t{data.size()} * 8;
  }

  Sha256::Hash Final() {
    const uint64_t bits = bits_;
    // Padding is written straight into the block, so it does not count toward the message length.
    block_[fill_++] = 0x80;
    // The length needs the last 8 bytes. A 55-byte message fills 56 with its marker and still
    // fits; a 56-byte one fills 57, so this block is closed with zeros and the length goes into
    // another.
    if (fill_ > 56) {
      while (fill_ < 64) block_[fill_++] = 0;
      Compress();
    }
    while (fill_ < 56) block_[fill_++] = 0;
    // Highest byte first: a 3-byte message ends in seven zero bytes and 24.
    for (int i = 7; i >= 0; --i) block_[fill_++] = static_cast<uint8_t>(bits >> (i * 8));
    Compress();
    Sha256::Hash out{};
    for (size_t i = 0; i < 8; ++i)
      for (size_t j = 0; j < 4; ++j) out[i * 4 + j] = static_cast<uint8_t>(state_[i] >> (24 - 8 * j));
    return out;
  }

 private:
  // Mixes one full block into state_. Words are read highest byte first whatever the machine's
  // order, and the additions are meant to wrap at 32 bits.
  void Compress() {
    std::array<uint32_t, 64> w{};
    for (size_t i = 0; i < 16; ++i)
      w[i] = uint32_t{block_[i * 4]} << 24 | uint32_t{block_[i * 4 + 1]} << 16 | uint32_t{block_[i * 4 + 2]} << 8 |
             uint32_t{block_[i * 4 + 3]};
    for (size_t i = 16; i < 64; ++i) {
      const uint32_t s0 = std::rotr(w[i - 15], 7) ^ std::rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const uint32_t s1 = std::rotr(w[i - 2], 17) ^ std::rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::array<uint32_t, 8> v = state_;
    for (size_t i = 0; i < 64; ++i) {
      const uint32_t s1 = std::rotr(v[4], 6) ^ std::rotr(v[4], 11) ^ std::rotr(v[4], 25);
      // Takes each bit from v[5] where v[4] has a one and from v[6] where it has a zero.
      const uint32_t ch = (v[4] & v[5]) ^ (~v[4] & v[6]);
      const uint32_t t1 = v[7] + s1 + ch + kRound[i] + w[i];
      const uint32_t s0 = std::rotr(v[0], 2) ^ std::rotr(v[0], 13) ^ std::rotr(v[0], 22);
      const uint32_t maj = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
      // The whole list is computed from the old values before it is assigned, so each word moves
      // down one place without a temporary.
      v = {t1 + s0 + maj, v[0], v[1], v[2], v[3] + t1, v[4], v[5], v[6]};
    }
    for (size_t i = 0; i < 8; ++i) state_[i] += v[i];
    fill_ = 0;
  }

  std::array<uint32_t, 8> state_ = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                    0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::array<uint8_t, 64> block_{};
  size_t fill_ = 0;
  uint64_t bits_ = 0;
};

#ifndef __EMSCRIPTEN__
// An empty part is skipped, so the null pointer of a default string_view is not passed on.
bool Update(EVP_MD_CTX* ctx, std::string_view part) {
  return part.empty() || EVP_DigestUpdate(ctx, part.data(), part.size()) == 1;
}

#endif

}  // namespace

#ifndef __EMSCRIPTEN__
// Either pointer may be null on failure; DigestWithLibcrypto checks both on each call.
Sha256::Sha256() noexcept : md_(EVP_MD_fetch(nullptr, "SHA256", nullptr)), ctx_(EVP_MD_CTX_new()) {}

Sha256::~Sha256() {
  EVP_MD_CTX_free(ctx_);
  EVP_MD_free(md_);
}

#else
// The browser build has no libcrypto: mbed TLS's digest, which needs no state kept between calls.
Sha256::Sha256() noexcept = default;
Sha256::~Sha256() = default;
#endif

Sha256& Sha256::ThreadDefault() noexcept {
  thread_local Sha256 instance;
  return instance;
}

Sha256::Hash Sha256::Digest(std::string_view a, std::string_view b) noexcept {
  Hash out;
  if (DigestWithLibcrypto(a, b, out)) return out;
  return Portable(a, b);
}

#ifndef __EMSCRIPTEN__
bool Sha256::DigestWithLibcrypto(std::string_view a, std::string_view b, Hash& out) noexcept {
  if (md_ == nullptr || ctx_ == nullptr) return false;
  unsigned int length = 0;
  // Init starts the context afresh, so a digest that failed halfway leaves nothing behind for the
  // next.
  return EVP_DigestInit_ex(ctx_, md_, nullptr) == 1 && Update(ctx_, a) && Update(ctx_, b) &&
         EVP_DigestFinal_ex(ctx_, out.data(), &length) == 1 && length == out.size();
}

#else
bool Sha256::DigestWithLibcrypto(std::string_view a, std::string_view b, Hash& out) noexcept {
  mbedtls_sha256_context ctx;
  mbedtls_sha256_init(&ctx);
  // The 0 selects SHA-256 rather than SHA-224. The first failing step skips the rest, but the
  // context is still freed.
  const bool ok = mbedtls_sha256_starts_ret(&ctx, 0) == 0 &&
                  mbedtls_sha256_update_ret(&ctx, reinterpret_cast<const unsigned char*>(a.data()), a.size()) == 0 &&
                  mbedtls_sha256_update_ret(&ctx, reinterpret_cast<const unsigned char*>(b.data()), b.size()) == 0 &&
                  mbedtls_sha256_finish_ret(&ctx, out.data()) == 0;
  mbedtls_sha256_free(&ctx);
  return ok;
}
#endif

Sha256::Hash Sha256::Portable(std::string_view a, std::string_view b) noexcept {
  PortableSha256 sha;
  sha.Update(a);
  sha.Update(b);
  return sha.Final();
}

}  // namespace tg
