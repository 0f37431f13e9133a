/*
 * Checks SHA-256 against known digests and its different entry points against each other. An
 * object of one's own, the one ThreadDefault returns and the static Portable must all give the
 * same result. A message passed in two parts must hash like the joined text, and an object that is
 * used again must not be affected by earlier messages.
 */
#include "platform/core/sha256.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

namespace {

// Writes lower-case digits to match the expected digests below, as the comparison is made on text.
std::string Hex(const tg::Sha256::Hash& digest) {
  std::string out;
  char pair[3];
  for (const uint8_t byte : digest) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    out += pair;
  }
  return out;
}

struct Vector {
  const char* name;
  std::string message;
  const char* digest;
};

// FIPS 180-4 examples and the NIST test vectors.
const Vector kVectors[] = {
    {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"896 bits",
     "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
     "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    {"million a", std::string(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

TEST(Sha256, MatchesNistVectors) {
  // One object hashes all the vectors in turn, so state left by one would spoil the next.
  tg::Sha256 own;
  for (const Vector& v : kVectors) {
    SCOPED_TRACE(v.name);
    EXPECT_EQ(Hex(own.Digest(v.message)), v.digest);
    EXPECT_EQ(Hex(tg::Sha256::ThreadDefault().Digest(v.message)), v.digest);
    EXPECT_EQ(Hex(tg::Sha256::Portable(v.message)), v.digest);
  }
}

// Lengths around the 55/56/64-byte padding edges, split at every kind of point.
TEST(Sha256, TwoPartDigestEqualsDigestOfConcatenation) {
  tg::Sha256& sha = tg::Sha256::ThreadDefault();
  std::string message;
  for (size_t length = 0; length <= 130; ++length) {
    // The message grows before it is hashed, so the round with length 55 tests 56 bytes and the
    // sizes run from 1 to 131.
    message.push_back(static_cast<char>('A' + length % 23));
    // Split 0 leaves the first part empty, and split length leaves one byte for the second. The
    // guard at 0 keeps the unsigned subtraction from wrapping round.
    for (const size_t split : {size_t{0}, size_t{1}, length / 2, length > 0 ? length - 1 : 0, length}) {
      if (split > message.size()) continue;
      SCOPED_TRACE(testing::Message() << "length " << message.size() << " split " << split);
      const std::string_view whole = message;
      const tg::Sha256::Hash expected = sha.Digest(whole);
      EXPECT_EQ(sha.Digest(whole.substr(0, split), whole.substr(split)), expected);
      EXPECT_EQ(tg::Sha256::Portable(whole.substr(0, split), whole.substr(split)), expected);
    }
  }
}

TEST(Sha256, ReusedContextCarriesNothingOver) {
  tg::Sha256 sha;
  const tg::Sha256::Hash first = sha.Digest("Balance");
  // A message of many 64-byte blocks and then a two-part one, so leftover block data or length
  // would show in the repeat.
  sha.Digest(std::string(1000, 'x'));
  sha.Digest("_", "Balance");
  EXPECT_EQ(sha.Digest("Balance"), first);
  EXPECT_EQ(sha.Digest("_", "Balance"), sha.Digest("_Balance"));
}

TEST(Sha256, ThreadDefaultIsPerThread) {
  const tg::Sha256* mine = &tg::Sha256::ThreadDefault();
  bool distinct = false;
  std::string theirDigest;
  // The addresses are compared while both threads are alive, so one object cannot have taken over
  // the other's place. The results are read after join, when the thread no longer writes them.
  std::thread([&] {
    distinct = &tg::Sha256::ThreadDefault() != mine;
    theirDigest = Hex(tg::Sha256::ThreadDefault().Digest("ab", "c"));
  }).join();
  EXPECT_TRUE(distinct);
  EXPECT_EQ(theirDigest, kVectors[1].digest);
}

}  // namespace
