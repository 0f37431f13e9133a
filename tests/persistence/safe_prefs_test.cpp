/*
 * Pins how SafePrefs turns a key and value into two platform entries, how it reads them back and
 * when it treats a key as missing. The value lies under the hash of the key and a check word under
 * the hash of "_" plus the key; a read fetches both and gives the caller's default when they do
 * not fit together. Most tests write through SafePrefs and look at the storage beneath, the tamper
 * tests edit that storage directly, and RecordingStorage logs the order of calls. SafePrefs has no
 * object of its own: it finds its store through the engine alive at the time, so an engine must
 * exist before keys are read or written.
 */
#include "persistence/safe_prefs.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "persistence/bound_prefs.h"
#include "persistence/progress_keys.h"
#include "platform/core/sha256.h"

namespace tagalong {
namespace {

using test::BoundPrefs;

// Rebuilds the platform name of an entry, so that a test can reach it without going through
// SafePrefs.
std::string ValueKey(std::string_view key) { return SafePrefs::StringHash(key); }
// The underscore is added before hashing, so the two platform names of one key show no visible
// relation.
std::string CheckKey(std::string_view key) { return SafePrefs::StringHash("_" + std::string(key)); }

// ---- StringHash ----

std::string UpperHex(const tg::Sha256::Hash& digest) {
  std::string out;
  // Two digits and the terminating null that snprintf adds.
  char pair[3];
  for (const uint8_t byte : digest) {
    // The width of two keeps a leading zero: byte 10 becomes "0A", so 32 bytes give 64 digits.
    std::snprintf(pair, sizeof pair, "%02X", byte);
    out += pair;
  }
  return out;
}

// These expected texts are fixed constants, unlike in the tests below, which compare with the
// portable hash of the same library.
TEST(SafePrefsStringHash, KnownDigestsInUpperCase) {
  EXPECT_EQ(SafePrefs::StringHash(""), "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855");
  EXPECT_EQ(SafePrefs::StringHash("abc"), "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
}

// Many keys cover every digit value in every position, and leading zeros of bytes.
TEST(SafePrefsStringHash, SixtyFourUpperHexDigitsWithLeadingZerosKept) {
  // Makes sure the leading-zero case really occurred. About one digest in sixteen starts with a
  // byte below 0x10, so 400 keys should give some 25 of them.
  bool sawLeadingZeroByte = false;
  for (int i = 0; i < 400; ++i) {
    const std::string key = "key" + std::to_string(i);
    const tg::Sha256::Hash digest = tg::Sha256::Portable(key);
    const std::string hash = SafePrefs::StringHash(key);
    SCOPED_TRACE(key);
    ASSERT_EQ(hash.size(), 64u);
    ASSERT_EQ(hash.find_first_not_of("0123456789ABCDEF"), std::string::npos) << hash;
    ASSERT_EQ(hash, UpperHex(digest));
    sawLeadingZeroByte |= digest[0] < 0x10;
  }
  EXPECT_TRUE(sawLeadingZeroByte) << "no key with a digest starting 0x0?; widen the search";
}

// The six letters take two bytes each, and those twelve bytes are hashed as they stand, with no
// conversion to another encoding.
TEST(SafePrefsStringHash, HashesUtf8Bytes) {
  const std::string utf8 = "\xD0\x91\xD0\xB0\xD0\xBB\xD0\xB0\xD0\xBD\xD1\x81";  // "Баланс"
  EXPECT_EQ(SafePrefs::StringHash(utf8), UpperHex(tg::Sha256::Portable(utf8)));
}

// ---- Reading and writing ----

class SafePrefsTest : public BoundPrefs {};

TEST_F(SafePrefsTest, NeverWrittenKeyReadsAsCallersDefault) {
  EXPECT_EQ(SafePrefs::GetInt("Nothing", 7), 7);
  EXPECT_EQ(SafePrefs::GetFloat("Nothing", 2.5f), 2.5f);
  EXPECT_EQ(SafePrefs::GetInt("Nothing"), 0);
  EXPECT_EQ(std::bit_cast<uint32_t>(SafePrefs::GetFloat("Nothing")), 0u);
  EXPECT_FALSE(SafePrefs::HasKey("Nothing"));
  // Reading with a default must not store that default.
  EXPECT_TRUE(storage_.entries().empty());
}

TEST_F(SafePrefsTest, IntegersRoundTrip) {
  const int32_t values[] = {
      0, 1, 5, -1, -30, 60, 1065353216, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
  for (const int32_t value : values) {
    SCOPED_TRACE(value);
    SafePrefs::SetInt("Balance", value);
    // The default 7 is not among the values, so a failed read cannot pass for a stored number.
    EXPECT_EQ(SafePrefs::GetInt("Balance", 7), value);
    EXPECT_TRUE(SafePrefs::HasKey("Balance"));
  }
}

TEST_F(SafePrefsTest, FloatsRoundTripBitForBit) {
  const uint32_t patterns[] = {
      0x3F800000,  // 1.0
      0x80000000,  // -0.0
      0x7F800000,  // +inf
      0xFF800000,  // -inf
      0x7FC12345,  // quiet NaN with a payload
      0xFF800001,  // signalling NaN, sign set
      0x00000001,  // smallest subnormal
      0x7F7FFFFF,  // largest finite
  };
  for (const uint32_t bits : patterns) {
    SCOPED_TRACE(::testing::Message() << std::hex << bits);
    SafePrefs::SetFloat("Multiplier", std::bit_cast<float>(bits));
    // Compared as bits because a NaN is unequal even to itself, and == would also miss the sign of
    // -0.0.
    EXPECT_EQ(std::bit_cast<uint32_t>(SafePrefs::GetFloat("Multiplier", 2.5f)), bits);
    // An integer read sees the same 32 bits: -0.0 comes back as the smallest int32_t, which the
    // cast turns into 0x80000000.
    EXPECT_EQ(static_cast<uint32_t>(SafePrefs::GetInt("Multiplier", 7)), bits);
  }
}

TEST_F(SafePrefsTest, IntAndFloatShareTheStoredBits) {
  SafePrefs::SetInt("K", 5);
  EXPECT_EQ(std::bit_cast<uint32_t>(SafePrefs::GetFloat("K", 0.0f)), 5u);  // a subnormal, not 5.0
  EXPECT_NE(SafePrefs::GetFloat("K", 0.0f), 5.0f);

  SafePrefs::SetFloat("K", 1.0f);
  // This is 0x3F800000, the bit pattern of 1.0f; a numeric conversion would have given 1.
  EXPECT_EQ(SafePrefs::GetInt("K", 0), 1065353216);
}

TEST_F(SafePrefsTest, KeysAreExactAndIndependent) {
  SafePrefs::SetInt("Balance", 1);
  SafePrefs::SetInt("balance", 2);
  SafePrefs::SetInt("Balance ", 3);
  EXPECT_EQ(SafePrefs::GetInt("Balance"), 1);
  EXPECT_EQ(SafePrefs::GetInt("balance"), 2);
  EXPECT_EQ(SafePrefs::GetInt("Balance "), 3);
  // Three keys with two entries each: neither case nor a trailing space is folded away before
  // hashing.
  EXPECT_EQ(storage_.entries().size(), 6u);
}

// An empty key is an ordinary key, with its value under the hash of "" and its check under the
// hash of "_".
TEST_F(SafePrefsTest, EmptyKeyUsesTheHashesOfEmptyAndUnderscore) {
  SafePrefs::SetInt("", 3);
  EXPECT_EQ(SafePrefs::GetInt("", 0), 3);
  ASSERT_EQ(storage_.entries().size(), 2u);
  EXPECT_TRUE(storage_.HasKey(SafePrefs::StringHash("")));
  EXPECT_TRUE(storage_.HasKey(SafePrefs::StringHash("_")));
}

TEST_F(SafePrefsTest, DeleteKeyRemovesBothEntriesOfThatKeyOnly) {
  SafePrefs::SetInt("Balance", 60);
  SafePrefs::SetInt("Time", 30);
  SafePrefs::DeleteKey("Balance");
  EXPECT_EQ(SafePrefs::GetInt("Balance", 7), 7);
  EXPECT_FALSE(SafePrefs::HasKey("Balance"));
  EXPECT_EQ(SafePrefs::GetInt("Time", 7), 30);
  // Four entries before the delete, two after: those of Time.
  EXPECT_EQ(storage_.entries().size(), 2u);

  SafePrefs::DeleteKey("Never written");  // no effect, no failure
  EXPECT_EQ(storage_.entries().size(), 2u);
}

// ---- What the platform sees ----

TEST_F(SafePrefsTest, PlatformNeverSeesPlainKeysOrValues) {
  // Gives the keys consecutive numbers, so the second loop can work out each one again by starting
  // from 1001 and walking in the same order.
  int32_t value = 1001;
  for (const std::string_view key : keys::All) SafePrefs::SetInt(key, value++);
  SafePrefs::SetFloat("Ratio", 0.75f);

  // The extra one is the float stored under "Ratio".
  ASSERT_EQ(storage_.entries().size(), 2 * (keys::All.size() + 1));
  for (const auto& [platformKey, stored] : storage_.entries()) {
    EXPECT_EQ(platformKey.size(), 64u);
    EXPECT_EQ(platformKey.find_first_not_of("0123456789ABCDEF"), std::string::npos) << platformKey;
  }
  value = 1001;
  for (const std::string_view key : keys::All) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(storage_.HasKey(key));
    // The raw word must differ from the number that was stored. EXPECT_NE evaluates its arguments
    // once, so the increment keeps step with the keys.
    EXPECT_NE(storage_.GetInt(ValueKey(key)), value++);
  }
  EXPECT_NE(storage_.GetInt(ValueKey("Ratio")), std::bit_cast<int32_t>(0.75f));
}

// ---- Tampering ----

// Edits one platform entry of "Balance" (60) behind the store's back.
struct Tamper {
  // Also used as the suffix of the generated test name, so it may hold just letters, digits and
  // underscores.
  const char* name;
  std::function<void(tg::MemoryPrefsStorage&)> edit;
  // Gives GoogleTest a readable form of the parameter in its messages; without it the struct would
  // be printed as raw bytes.
  friend void PrintTo(const Tamper& t, std::ostream* os) { *os << t.name; }
};

class SafePrefsTamperTest : public BoundPrefs, public ::testing::WithParamInterface<Tamper> {};

TEST_P(SafePrefsTamperTest, ReadsAsDefaultUntouchedUntilTheNextWrite) {
  SafePrefs::SetInt("Balance", 60);
  ASSERT_EQ(SafePrefs::GetInt("Balance", 7), 60);  // read before the edit, as a running game does every frame
  GetParam().edit(storage_);
  // A copy taken after the edit, to be compared once the reads are done.
  const tg::PrefsMap edited = storage_.entries();
  // Drops the writes made by the setup and by the edit, so that whatever is logged afterwards
  // comes from a read.
  storage_.ClearWriteLog();

  EXPECT_EQ(SafePrefs::GetInt("Balance", 7), 7);
  EXPECT_EQ(SafePrefs::GetFloat("Balance", 2.5f), 2.5f);
  EXPECT_FALSE(SafePrefs::HasKey("Balance"));
  EXPECT_TRUE(storage_.writes().empty()) << "a read must not repair";
  EXPECT_EQ(storage_.entries(), edited);

  // A write replaces both entries, so the key becomes readable again whichever of them was edited.
  SafePrefs::SetInt("Balance", 90);
  EXPECT_EQ(SafePrefs::GetInt("Balance", 7), 90);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, SafePrefsTamperTest,
    ::testing::Values(
        Tamper{"ValueEntryFlipped",
               [](tg::MemoryPrefsStorage& s) { s.SetInt(ValueKey("Balance"), s.GetInt(ValueKey("Balance")) ^ 1); }},
        Tamper{"ValueEntryRaised",
               [](tg::MemoryPrefsStorage& s) { s.SetInt(ValueKey("Balance"), s.GetInt(ValueKey("Balance")) + 1000); }},
        Tamper{"CheckEntryChanged",
               [](tg::MemoryPrefsStorage& s) { s.SetInt(CheckKey("Balance"), s.GetInt(CheckKey("Balance")) + 1); }},
        Tamper{"CheckEntryDeleted", [](tg::MemoryPrefsStorage& s) { s.DeleteKey(CheckKey("Balance")); }},
        // Another key's entries copied over this one's: each pair is valid, but not here.
        Tamper{"EntriesOfAnotherKey",
               [](tg::MemoryPrefsStorage& s) {
                 SafePrefs::SetInt("Time", 30);
                 s.SetInt(ValueKey("Balance"), s.GetInt(ValueKey("Time")));
               }}),
    [](const ::testing::TestParamInfo<Tamper>& info) { return std::string(info.param.name); });

// A missing check entry reads as 0, which is the check of the words 0 and -1.
TEST_F(SafePrefsTest, MissingCheckEntryPassesOnlyForWordsHashingToZero) {
  // The reads below use 7 as the default, so an expected 7 means the word was rejected. Word 5
  // needs a check other than 0 and is refused; 0 and -1 fit the missing check and come back as
  // stored.
  const struct {
    int32_t word;
    int32_t expected;
  } cases[] = {{0, 0}, {-1, -1}, {5, 7}, {1, 7}, {-30, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    SafePrefs::SetInt("K", c.word);
    storage_.DeleteKey(CheckKey("K"));
    EXPECT_EQ(SafePrefs::GetInt("K", 7), c.expected);
    // HasKey applies the same check as a read, so it is true exactly in the rows where the word
    // itself comes back.
    EXPECT_EQ(SafePrefs::HasKey("K"), c.expected == c.word);
  }
}

// ---- Platform calls, in order ----

class RecordingStorage final : public tg::PrefsStorage {
 public:
  using Call = std::pair<std::string, std::string>;  // operation, platform key

  // Like the other overrides, logs the call and then passes it on, so SafePrefs still works on
  // real stored data.
  void SetInt(std::string_view key, int32_t value) override {
    calls.emplace_back("set", key);
    inner.SetInt(key, value);
  }
  int32_t GetInt(std::string_view key) const override {
    calls.emplace_back("get", key);
    return inner.GetInt(key);
  }
  bool HasKey(std::string_view key) const override {
    calls.emplace_back("has", key);
    return inner.HasKey(key);
  }
  void DeleteKey(std::string_view key) override {
    calls.emplace_back("delete", key);
    inner.DeleteKey(key);
  }

  // Open to the test, which clears it directly and so leaves no trace in the log.
  tg::MemoryPrefsStorage inner;
  // Mutable because GetInt and HasKey are const in the interface but have to be logged too.
  mutable std::vector<Call> calls;
};

class SafePrefsCallsTest : public ::testing::Test {
 protected:
  // Must stay above engine_: members are destroyed in reverse order, so the engine ends before the
  // storage it points to.
  RecordingStorage storage_;
  tg::Engine engine_{tg::Services{&storage_}};
};

TEST_F(SafePrefsCallsTest, EachOperationMakesItsCallsInOrder) {
  const std::string v = ValueKey("Balance");
  const std::string c = CheckKey("Balance");
  using Calls = std::vector<RecordingStorage::Call>;
  const struct {
    const char* name;
    // Whether a valid pair for "Balance" is put in place before the operation runs.
    bool stored;
    std::function<void()> operation;
    Calls expected;
  } cases[] = {
      {"SetInt", false, [] { SafePrefs::SetInt("Balance", 60); }, Calls{{"set", v}, {"set", c}}},
      {"SetFloat", false, [] { SafePrefs::SetFloat("Balance", 1.0f); }, Calls{{"set", v}, {"set", c}}},
      {"GetInt stored", true, [] { SafePrefs::GetInt("Balance", 0); }, Calls{{"has", v}, {"get", v}, {"get", c}}},
      {"GetFloat stored", true, [] { SafePrefs::GetFloat("Balance", 0.0f); },
       Calls{{"has", v}, {"get", v}, {"get", c}}},
      {"HasKey stored", true, [] { SafePrefs::HasKey("Balance"); }, Calls{{"has", v}, {"get", v}, {"get", c}}},
      {"GetInt missing", false, [] { SafePrefs::GetInt("Balance", 0); }, Calls{{"has", v}}},
      {"DeleteKey", true, [] { SafePrefs::DeleteKey("Balance"); }, Calls{{"delete", v}, {"delete", c}}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    storage_.inner.Clear();
    if (tc.stored) SafePrefs::SetInt("Balance", 60);
    // Comes after the setup write, whose own two "set" calls would otherwise open the log.
    storage_.calls.clear();
    tc.operation();
    // Compares the whole sequence, so an extra platform call fails too. A missing key must stop
    // after the single "has", and a delete must not look first.
    EXPECT_EQ(storage_.calls, tc.expected);
  }
}

// Progress is read from the store of the engine running on this thread, and from nowhere else.
TEST(SafePrefsStore, AReadWithNoStoreIsAnErrorNotAnEmptyStore) {
  // Uses no fixture, since an engine alive on this thread would supply a store. The default must
  // not hide the absence: 7 is not returned, an exception is thrown.
  EXPECT_THROW(SafePrefs::GetInt("Balance", 7), tg::NoPrefsStore) << "no engine alive";
  EXPECT_THROW(SafePrefs::SetInt("Balance", 7), tg::NoPrefsStore) << "no engine alive";
  {
    const tg::Engine storeless{tg::Services{}};
    EXPECT_THROW(SafePrefs::HasKey("Balance"), tg::NoPrefsStore) << "an engine without a store";
  }
  EXPECT_THROW(SafePrefs::GetInt("Balance", 7), tg::NoPrefsStore) << "an engine gone leaves none behind";
}

TEST(SafePrefsStore, TheInnermostLiveEngineHoldsTheStoreWhateverOrderTheyEnd) {
  // Declared before the engines so that the stores outlive them.
  tg::MemoryPrefsStorage outerStore, innerStore, lastStore;
  const tg::Engine outer{tg::Services{&outerStore}};
  SafePrefs::SetInt("Balance", 1);
  // Held by pointer so that it can end before an engine made later; plain locals would end
  // strictly in reverse order.
  auto inner = std::make_unique<tg::Engine>(tg::Services{&innerStore});
  SafePrefs::SetInt("Balance", 2);
  EXPECT_EQ(innerStore.writes().size(), 2u);
  auto last = std::make_unique<tg::Engine>(tg::Services{&lastStore});
  inner.reset();  // ends before the one made after it
  SafePrefs::SetInt("Balance", 3);
  EXPECT_EQ(SafePrefs::GetInt("Balance", 0), 3);
  last.reset();
  // With inner already gone, ending last makes outer the innermost again, and its Balance is still
  // the 1 written at the start.
  EXPECT_EQ(SafePrefs::GetInt("Balance", 0), 1) << "back to the outer engine's store";
  // Still the two entries of the single write of 2, so the later write of 3 went to lastStore.
  EXPECT_EQ(innerStore.writes().size(), 2u) << "an ended engine's store is never reached again";
}

}  // namespace
}  // namespace tagalong
