/*
 * Checks the first-run defaults against a literal copy of the save format, and checks that the key
 * constants, the look and bonus tables and the default prices agree. WriteFirstRunDefaults fills
 * the fixture's in-memory storage through SafePrefs; the storage tests then compare the raw
 * platform writes, read values back, or change some and write the defaults again. The catalogue
 * tests need no storage, because FirstRunInt and the tables work with no engine alive. The
 * expected table spells its keys as plain literals, so a respelled constant fails here instead of
 * moving saved progress to another entry.
 */
#include "persistence/progress_keys.h"

#include <gtest/gtest.h>

#include <bit>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "persistence/bound_prefs.h"
#include "persistence/safe_prefs.h"

namespace tagalong {
namespace {

using test::BoundPrefs;
using Value = std::variant<int32_t, float>;

// The type held by value picks the setter in the replay: 30 is an int32_t and goes through SetInt,
// 1.0f is a float and goes through SetFloat.
struct Write {
  std::string_view key;
  Value value;
};

// The first-run writes as the save format defines them, in order.
const std::vector<Write> kExpectedFirstRun = {
    {"Time", 30},
    {"Multiplier", 1.0f},
    {"CostOfMultiply", 30},
    {"CostOfTime", 30},
    {"Balance", 60},
    {"PriceOf_Gromby", 500},
    {"PriceOf_Sulka", 1000},
    {"PriceOf_Drobin", 1500},
    {"PriceOf_Bumbarello", 2000},
    {"PriceOf_Zemblaxo", 2500},
    {"PriceOf_Trinkeel", 3000},
    {"PriceOf_Rare", 10000},
    {"StatusOf_Tumo", 2},
    {"PriceOf_Rector", 2500},
    {"PriceOf_Teacher", 5000},
    {"PriceOf_SulkaBonus", 7500},
    {"PriceOf_ZemblaxoBonus", 10000},
    {"PriceOf_Kresh1", 12500},
    {"PriceOf_Kresh2", 25000},
    {"Kresh2Bonus", 1000},
    {"StatusOf_Tumo", 2},
    {"StatusOf_Gromby", 0},
    {"StatusOf_Sulka", 0},
    {"StatusOf_Drobin", 0},
    {"StatusOf_Bumbarello", 0},
    {"StatusOf_Zemblaxo", 0},
    {"StatusOf_Trinkeel", 0},
    {"StatusOf_Rare", 0},
    {"StatusOf_Rector", 0},
    {"StatusOf_SulkaBonus", 0},
    {"StatusOf_ZemblaxoBonus", 0},
    {"StatusOf_Kresh1", 0},
    {"StatusOf_Kresh2", 0},
};

class ProgressKeysTest : public BoundPrefs {};

// Replaying the expected writes into a second storage yields the exact platform
// writes (keys, masked values, check values) the defaults must produce.
TEST_F(ProgressKeysTest, FirstRunMakesThe33WritesInOrder) {
  WriteFirstRunDefaults();
  // Taken as a copy, so the list compared below is fixed before the replay starts.
  const auto actual = storage_.writes();

  // Declared outside the block because the replay engine holds a pointer to it and its log is
  // still read after that engine has ended.
  tg::MemoryPrefsStorage reference;
  {
    tg::Engine replay{tg::Services{&reference}};  // the store of the innermost engine is the one written
    for (const Write& w : kExpectedFirstRun) {
      // get_if gives null when the variant holds the float, which sends Multiplier to the other
      // branch.
      if (const int32_t* i = std::get_if<int32_t>(&w.value))
        SafePrefs::SetInt(w.key, *i);
      else
        SafePrefs::SetFloat(w.key, std::get<float>(w.value));
    }
  }

  // Counts writes, not distinct keys: StatusOf_Tumo is written twice, so 33 writes cover 32 keys.
  ASSERT_EQ(kExpectedFirstRun.size(), 33u);
  // A write makes two platform entries, the value and then its check, hence 2 * 33. The assertion
  // also keeps the loop from indexing past the end of a shorter log.
  ASSERT_EQ(actual.size(), 66u);
  for (size_t i = 0; i < kExpectedFirstRun.size(); ++i) {
    const std::string_view key = kExpectedFirstRun[i].key;
    SCOPED_TRACE(::testing::Message() << "write " << i + 1 << " " << key);
    // Write i occupies slots 2i and 2i + 1. Balance is the fifth write (i = 4), so its value entry
    // is at 8 and its check entry at 9.
    EXPECT_EQ(actual[2 * i].first, SafePrefs::StringHash(key));
    EXPECT_EQ(actual[2 * i + 1].first, SafePrefs::StringHash("_" + std::string(key)));
    EXPECT_EQ(actual[2 * i], reference.writes()[2 * i]);
    EXPECT_EQ(actual[2 * i + 1], reference.writes()[2 * i + 1]);
  }
}

struct ReadBack {
  std::string_view key;
  Value value;
  // Tells a stored 0 from a missing key: StatusOf_Gromby and GDPR both read as 0, but HasKey must
  // be true just for the first.
  bool written;
};

// The rows marked false are keys the first run leaves alone. StatusOf_Teacher is one of them,
// although PriceOf_Teacher is written.
const ReadBack kFirstRunReads[] = {
    {keys::Balance, 60, true},
    {keys::Time, 30, true},
    {keys::Multiplier, 1.0f, true},
    {keys::CostOfTime, 30, true},
    {keys::CostOfMultiply, 30, true},
    {keys::Kresh2Bonus, 1000, true},
    {keys::StatusOf_Tumo, 2, true},
    {keys::StatusOf_Gromby, 0, true},
    {keys::StatusOf_Rare, 0, true},
    {keys::StatusOf_Rector, 0, true},
    {keys::StatusOf_Kresh2, 0, true},
    {keys::PriceOf_Rare, 10000, true},
    {keys::GDPR, 0, false},
    {keys::Music, 0, false},
    {keys::Vibration, 0, false},
    {keys::EarningsPerGame, 0.0f, false},
    {keys::MoneyBonusFirst, 0, false},
    {keys::MoneyBonusSecond, 0, false},
    {keys::SelectedZorvan, 0, false},
    {keys::NumberOfPurchasedSkins, 0, false},
    {keys::StatusOf_Teacher, 0, false},
};

void ExpectReads(const ReadBack& r) {
  SCOPED_TRACE(r.key);
  if (const int32_t* i = std::get_if<int32_t>(&r.value)) {
    EXPECT_EQ(SafePrefs::GetInt(r.key, 0), *i);
  } else {
    // Compared as bit patterns, since == would accept -0.0 where 0.0 is expected.
    EXPECT_EQ(std::bit_cast<uint32_t>(SafePrefs::GetFloat(r.key, 0.0f)),
              std::bit_cast<uint32_t>(std::get<float>(r.value)));
  }
  EXPECT_EQ(SafePrefs::HasKey(r.key), r.written);
}

TEST_F(ProgressKeysTest, FirstRunReadsBack) {
  WriteFirstRunDefaults();
  for (const ReadBack& r : kFirstRunReads) ExpectReads(r);
  // Look 0 starts out worn and the others not owned, which ties kWorn to the 2 and kNotOwned to
  // the 0 in the expected table.
  for (const LookEntry& look : kLooks)
    EXPECT_EQ(SafePrefs::GetInt(look.statusKey), look.index == 0 ? kWorn : kNotOwned);
}

// Losing consent after progress rewrites the defaults but only those.
TEST_F(ProgressKeysTest, RewritingDefaultsKeepsKeysTheyDoNotCover) {
  // Of the five keys changed next, Balance and StatusOf_Sulka are among the defaults and the other
  // three are not.
  WriteFirstRunDefaults();
  SafePrefs::SetInt(keys::Balance, 4321);
  SafePrefs::SetInt(keys::StatusOf_Sulka, kWorn);
  SafePrefs::SetInt(keys::SelectedZorvan, 2);
  SafePrefs::SetInt(keys::StatusOf_Teacher, kOwned);
  SafePrefs::SetFloat(keys::EarningsPerGame, 12.5f);

  // The second run writes over its own keys without clearing the storage: 4321 goes back to 60,
  // while the selected look and the earnings stay.
  WriteFirstRunDefaults();
  EXPECT_EQ(SafePrefs::GetInt(keys::Balance), 60);
  EXPECT_EQ(SafePrefs::GetInt(keys::StatusOf_Sulka), kNotOwned);
  EXPECT_EQ(SafePrefs::GetInt(keys::SelectedZorvan), 2);
  EXPECT_EQ(SafePrefs::GetInt(keys::StatusOf_Teacher), kOwned);
  EXPECT_EQ(SafePrefs::GetFloat(keys::EarningsPerGame), 12.5f);
}

// An absent key must give nullopt and not 0, because 0 is a real default: StatusOf_Kresh1 finds 0,
// StatusOf_Teacher finds nothing. The match is exact, so "balance" does not find Balance.
TEST(ProgressKeysFirstRunInt, LooksUpTheDefaultsTable) {
  const struct {
    std::string_view key;
    std::optional<int32_t> expected;
  } cases[] = {
      {keys::Balance, 60},
      {keys::Time, 30},
      {keys::CostOfMultiply, 30},
      {keys::Kresh2Bonus, 1000},
      {keys::PriceOf_Gromby, 500},
      {keys::PriceOf_Kresh2, 25000},
      {keys::StatusOf_Tumo, 2},
      {keys::StatusOf_Kresh1, 0},
      {keys::Multiplier, std::nullopt},  // the float write
      {keys::GDPR, std::nullopt},
      {keys::SelectedZorvan, std::nullopt},
      {keys::StatusOf_Teacher, std::nullopt},
      {"PriceOf_Tumo", std::nullopt},
      {"balance", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(FirstRunInt(c.key), c.expected);
  }
}

// Every price a shop label can show comes from the same table the first run writes.
TEST(ProgressKeysCatalogue, EveryPriceKeyHasAFirstRunPrice) {
  // Indexed by look.index. Slot 0 is a filler, since look 0 has no price key and the loop skips
  // it.
  const int32_t lookPrices[kLookCount] = {0, 500, 1000, 1500, 2000, 2500, 3000, 10000};
  for (const LookEntry& look : kLooks) {
    SCOPED_TRACE(look.name);
    if (look.index == 0) {
      EXPECT_FALSE(look.priceKey.has_value());
      continue;
    }
    // Fatal, because the next line dereferences the optional.
    ASSERT_TRUE(look.priceKey.has_value());
    EXPECT_EQ(FirstRunInt(*look.priceKey), lookPrices[look.index]);
  }
  const int32_t bonusPrices[kBonusCount] = {2500, 5000, 7500, 10000, 12500, 25000};
  for (const BonusEntry& bonus : kBonuses) {
    SCOPED_TRACE(bonus.name);
    EXPECT_EQ(FirstRunInt(bonus.priceKey), bonusPrices[bonus.index]);
  }
}

// The test above picks prices by the index field and this one walks by position, so the two must
// agree. Keys are built from the name: "SulkaBonus" must give "StatusOf_SulkaBonus" and
// "PriceOf_SulkaBonus".
TEST(ProgressKeysCatalogue, IndexesAndKeyNamesFollowTheItemNames) {
  const std::string_view lookNames[] = {"Tumo",       "Gromby",   "Sulka",    "Drobin",
                                        "Bumbarello", "Zemblaxo", "Trinkeel", "Rare"};
  for (int32_t i = 0; i < kLookCount; ++i) {
    const LookEntry& look = kLooks[i];
    EXPECT_EQ(look.index, i);
    EXPECT_EQ(look.name, lookNames[i]);
    EXPECT_EQ(look.statusKey, "StatusOf_" + std::string(look.name));
    if (look.priceKey) {
      EXPECT_EQ(*look.priceKey, "PriceOf_" + std::string(look.name));
    }
  }
  const std::string_view bonusNames[] = {"Rector", "Teacher", "SulkaBonus", "ZemblaxoBonus", "Kresh1", "Kresh2"};
  for (int32_t i = 0; i < kBonusCount; ++i) {
    const BonusEntry& bonus = kBonuses[i];
    EXPECT_EQ(bonus.index, i);
    EXPECT_EQ(bonus.name, bonusNames[i]);
    EXPECT_EQ(bonus.statusKey, "StatusOf_" + std::string(bonus.name));
    EXPECT_EQ(bonus.priceKey, "PriceOf_" + std::string(bonus.name));
  }
}

// A key starting with "_" would land on another key's check entry.
TEST(ProgressKeysCatalogue, AllKeysAreDistinctAsciiAndNeverStartWithUnderscore) {
  // The set drops repeats, so two constants with one spelling would shrink it. The 41 has to be
  // raised when a key is added.
  const std::set<std::string_view> distinct(keys::All.begin(), keys::All.end());
  EXPECT_EQ(distinct.size(), 41u);
  for (const std::string_view key : keys::All) {
    SCOPED_TRACE(key);
    // Fatal, because front() on an empty view is undefined.
    ASSERT_FALSE(key.empty());
    EXPECT_NE(key.front(), '_');
    // Rejects spaces, control characters, DEL and non-ASCII bytes. Where char is signed those
    // bytes are negative and fail the first comparison; where it is unsigned they fail the second.
    for (const char c : key) EXPECT_TRUE(c > ' ' && c < 0x7F);
  }
  // From here on, the keys named in the tables and in the expected writes must all be in
  // keys::All, or the checks above would not cover them.
  for (const LookEntry& look : kLooks) {
    EXPECT_TRUE(distinct.contains(look.statusKey));
    if (look.priceKey) {
      EXPECT_TRUE(distinct.contains(*look.priceKey));
    }
  }
  for (const BonusEntry& bonus : kBonuses) {
    EXPECT_TRUE(distinct.contains(bonus.statusKey));
    EXPECT_TRUE(distinct.contains(bonus.priceKey));
  }
  for (const Write& w : kExpectedFirstRun) EXPECT_TRUE(distinct.contains(w.key)) << w.key;
}

}  // namespace
}  // namespace tagalong
