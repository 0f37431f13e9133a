/*
 * Gives the stored progress its vocabulary: key names, status values, and two catalogues that tie
 * each look and bonus to its price and status keys. Code that reads or writes progress goes
 * through these constants, so a misspelt name fails to compile instead of reading as 0. The
 * catalogues are indexed by the same numbers the scene uses, so their order is part of the data. A
 * key's text identifies a value already saved; changing it makes that value read as 0.
 */
#pragma once
// Every key the game persists, the look and bonus catalogues, and the first-run defaults.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tagalong {

namespace keys {
// Every read passes the default 0 (0.0 for floats): missing or tampered reads as 0.
inline constexpr std::string_view GDPR = "GDPR";                        // int: consent given when not 0
// Zero means on, so a player who never opened the settings hears music.
inline constexpr std::string_view Music = "Music";                      // int: 0 on, else off
// Same sense as Music: a missing value leaves vibration on.
inline constexpr std::string_view Vibration = "Vibration";              // int: 0 on, else off
// Starts at 60. SimpleFinish adds the rounded earnings of a game, clamped to the 32-bit range.
inline constexpr std::string_view Balance = "Balance";                  // int: the wallet
// Starts at 30. BeginMode adds the extra seconds for a single game without changing this value.
inline constexpr std::string_view Time = "Time";                        // int: base game length, seconds
// Starts at 30 coins.
inline constexpr std::string_view CostOfTime = "CostOfTime";            // int: next time upgrade
// Starts at 1.0. It must be read and written as a float; FirstRunInt gives nothing for it.
inline constexpr std::string_view Multiplier = "Multiplier";            // float: earnings multiplier
inline constexpr std::string_view CostOfMultiply = "CostOfMultiply";    // int: next multiplier upgrade
// Set to 0 by BeginMode and raised by the passive income. Fractions are kept here and rounded only
// on reading, so small gains are not lost from tick to tick.
inline constexpr std::string_view EarningsPerGame = "EarningsPerGame";  // float: current game's earnings
// Rounded earnings of the first game in a pair, written by SimpleFinish; the next key holds the
// second.
inline constexpr std::string_view MoneyBonusFirst = "MoneyBonusFirst";
inline constexpr std::string_view MoneyBonusSecond = "MoneyBonusSecond";
// Index into kLooks and into the scene's avatars. A missing value gives 0, Tumo, the one look that
// is worn from the start.
inline constexpr std::string_view SelectedZorvan = "SelectedZorvan";  // int: worn look index
// Has no first-run row, so it reads as 0 until something is stored.
inline constexpr std::string_view NumberOfPurchasedSkins = "NumberOfPurchasedSkins";
// The first run sets it to 1000.
inline constexpr std::string_view Kresh2Bonus = "Kresh2Bonus";  // int: coins credited by buying Kresh2

// Prices of the looks, from 500 for Gromby to 10000 for Rare on first run. Tumo has no price key
// because it is never sold.
inline constexpr std::string_view PriceOf_Gromby = "PriceOf_Gromby";
inline constexpr std::string_view PriceOf_Sulka = "PriceOf_Sulka";
inline constexpr std::string_view PriceOf_Drobin = "PriceOf_Drobin";
inline constexpr std::string_view PriceOf_Bumbarello = "PriceOf_Bumbarello";
inline constexpr std::string_view PriceOf_Zemblaxo = "PriceOf_Zemblaxo";
inline constexpr std::string_view PriceOf_Trinkeel = "PriceOf_Trinkeel";
inline constexpr std::string_view PriceOf_Rare = "PriceOf_Rare";

// Item status: 0 not owned, 1 owned, 2 owned and worn (looks only).
inline constexpr std::string_view StatusOf_Tumo = "StatusOf_Tumo";
// The first run marks these looks as not owned, and Tumo as worn.
inline constexpr std::string_view StatusOf_Gromby = "StatusOf_Gromby";
inline constexpr std::string_view StatusOf_Sulka = "StatusOf_Sulka";
inline constexpr std::string_view StatusOf_Drobin = "StatusOf_Drobin";
inline constexpr std::string_view StatusOf_Bumbarello = "StatusOf_Bumbarello";
inline constexpr std::string_view StatusOf_Zemblaxo = "StatusOf_Zemblaxo";
inline constexpr std::string_view StatusOf_Trinkeel = "StatusOf_Trinkeel";
inline constexpr std::string_view StatusOf_Rare = "StatusOf_Rare";

// Prices of the bonuses, from 2500 for Rector to 25000 for Kresh2 on first run.
inline constexpr std::string_view PriceOf_Rector = "PriceOf_Rector";
inline constexpr std::string_view PriceOf_Teacher = "PriceOf_Teacher";
inline constexpr std::string_view PriceOf_SulkaBonus = "PriceOf_SulkaBonus";
inline constexpr std::string_view PriceOf_ZemblaxoBonus = "PriceOf_ZemblaxoBonus";
inline constexpr std::string_view PriceOf_Kresh1 = "PriceOf_Kresh1";
inline constexpr std::string_view PriceOf_Kresh2 = "PriceOf_Kresh2";

inline constexpr std::string_view StatusOf_Rector = "StatusOf_Rector";
// Has no first-run row; a missing value reads as 0, which is not owned.
inline constexpr std::string_view StatusOf_Teacher = "StatusOf_Teacher";
// At 1 the game clock adds one multiplier every second.
inline constexpr std::string_view StatusOf_SulkaBonus = "StatusOf_SulkaBonus";
// At 1 the game clock adds two multipliers every second, on top of the other bonus.
inline constexpr std::string_view StatusOf_ZemblaxoBonus = "StatusOf_ZemblaxoBonus";
inline constexpr std::string_view StatusOf_Kresh1 = "StatusOf_Kresh1";
inline constexpr std::string_view StatusOf_Kresh2 = "StatusOf_Kresh2";

// Kept by hand: a new key needs its line here and a higher count. Too many entries fail to
// compile, but too few leave empty keys at the end without any error.
inline constexpr std::array<std::string_view, 41> All = {GDPR,
                                                         Music,
                                                         Vibration,
                                                         Balance,
                                                         Time,
                                                         CostOfTime,
                                                         Multiplier,
                                                         CostOfMultiply,
                                                         EarningsPerGame,
                                                         MoneyBonusFirst,
                                                         MoneyBonusSecond,
                                                         SelectedZorvan,
                                                         NumberOfPurchasedSkins,
                                                         Kresh2Bonus,
                                                         PriceOf_Gromby,
                                                         PriceOf_Sulka,
                                                         PriceOf_Drobin,
                                                         PriceOf_Bumbarello,
                                                         PriceOf_Zemblaxo,
                                                         PriceOf_Trinkeel,
                                                         PriceOf_Rare,
                                                         StatusOf_Tumo,
                                                         StatusOf_Gromby,
                                                         StatusOf_Sulka,
                                                         StatusOf_Drobin,
                                                         StatusOf_Bumbarello,
                                                         StatusOf_Zemblaxo,
                                                         StatusOf_Trinkeel,
                                                         StatusOf_Rare,
                                                         PriceOf_Rector,
                                                         PriceOf_Teacher,
                                                         PriceOf_SulkaBonus,
                                                         PriceOf_ZemblaxoBonus,
                                                         PriceOf_Kresh1,
                                                         PriceOf_Kresh2,
                                                         StatusOf_Rector,
                                                         StatusOf_Teacher,
                                                         StatusOf_SulkaBonus,
                                                         StatusOf_ZemblaxoBonus,
                                                         StatusOf_Kresh1,
                                                         StatusOf_Kresh2};
}  // namespace keys

// Item status values under the "StatusOf_" keys.
inline constexpr int32_t kNotOwned = 0;
// The final status for a bonus. The game clock compares with exactly 1, so a bonus stored with
// another value would earn nothing.
inline constexpr int32_t kOwned = 1;
// For looks only; it includes ownership, so a test for an owned look has to accept both 1 and 2.
inline constexpr int32_t kWorn = 2;

// A look's index is its index in every per-look array of the scene.
struct LookEntry {
  // Repeats the row's position in kLooks, so kLooks.at(2) is the row with index 2, Sulka.
  int32_t index;
  std::string_view name;
  std::optional<std::string_view> priceKey;  // none: never sold
  // Present for every look, including the one without a price.
  std::string_view statusKey;
};

// Sizes the table below; raising it without adding a row leaves an empty entry with index 0.
inline constexpr int32_t kLookCount = 8;
// Rows must not be reordered: SelectedZorvan stores an index, so a saved 3 would stop meaning
// Drobin.
inline constexpr std::array<LookEntry, kLookCount> kLooks = {{
    {0, "Tumo", std::nullopt, keys::StatusOf_Tumo},
    {1, "Gromby", keys::PriceOf_Gromby, keys::StatusOf_Gromby},
    {2, "Sulka", keys::PriceOf_Sulka, keys::StatusOf_Sulka},
    {3, "Drobin", keys::PriceOf_Drobin, keys::StatusOf_Drobin},
    {4, "Bumbarello", keys::PriceOf_Bumbarello, keys::StatusOf_Bumbarello},
    {5, "Zemblaxo", keys::PriceOf_Zemblaxo, keys::StatusOf_Zemblaxo},
    {6, "Trinkeel", keys::PriceOf_Trinkeel, keys::StatusOf_Trinkeel},
    {7, "Rare", keys::PriceOf_Rare, keys::StatusOf_Rare},
}};
// Must equal the index of the "Rare" row above; nothing checks this at compile time.
inline constexpr int32_t kRareLook = 7;

// A bonus's index is its index in the shop's bonus buttons.
struct BonusEntry {
  // Repeats the row's position in kBonuses, as with the looks.
  int32_t index;
  std::string_view name;
  // Not optional here, unlike in LookEntry: every bonus has a price.
  std::string_view priceKey;
  std::string_view statusKey;
};

// Sizes kBonuses in the same way as the count of looks.
inline constexpr int32_t kBonusCount = 6;
// The order has to follow the shop's buttons: the button at index 3 belongs to ZemblaxoBonus, and
// moving a row would tie it to another price and status.
inline constexpr std::array<BonusEntry, kBonusCount> kBonuses = {{
    {0, "Rector", keys::PriceOf_Rector, keys::StatusOf_Rector},
    {1, "Teacher", keys::PriceOf_Teacher, keys::StatusOf_Teacher},
    {2, "SulkaBonus", keys::PriceOf_SulkaBonus, keys::StatusOf_SulkaBonus},
    {3, "ZemblaxoBonus", keys::PriceOf_ZemblaxoBonus, keys::StatusOf_ZemblaxoBonus},
    {4, "Kresh1", keys::PriceOf_Kresh1, keys::StatusOf_Kresh1},
    {5, "Kresh2", keys::PriceOf_Kresh2, keys::StatusOf_Kresh2},
}};

// Writes the first-run defaults through SafePrefs, in their fixed order.
void WriteFirstRunDefaults();

// The integer a key gets on first run; nothing for keys the first run leaves
// unwritten and for the float key "Multiplier".
std::optional<int32_t> FirstRunInt(std::string_view key);

}  // namespace tagalong
