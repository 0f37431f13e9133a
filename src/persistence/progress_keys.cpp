/*
 * Holds one compile-time table of starting values and serves it in two ways. WriteFirstRunDefaults
 * stores every row through SafePrefs, and FirstRunInt looks up a single integer without touching
 * the store. The type of a row's value decides whether it is stored as an integer or a float.
 */
#include "persistence/progress_keys.h"

#include <variant>

#include "persistence/safe_prefs.h"

namespace tagalong {
namespace {

// The literal sets the type: 30 is stored as an integer, 1.0f as a float. It must match the getter
// used for that key.
struct FirstRunWrite {
  std::string_view key;
  std::variant<int32_t, float> value;
};

// The one table of first-run writes, in the order they are made ("StatusOf_Tumo"
// twice, both times worn). Shop price labels look their values up here as well.
constexpr std::array<FirstRunWrite, 33> kFirstRun = {{
    {keys::Time, 30},
    {keys::Multiplier, 1.0f},
    {keys::CostOfMultiply, 30},
    {keys::CostOfTime, 30},
    {keys::Balance, 60},
    {keys::PriceOf_Gromby, 500},
    {keys::PriceOf_Sulka, 1000},
    {keys::PriceOf_Drobin, 1500},
    {keys::PriceOf_Bumbarello, 2000},
    {keys::PriceOf_Zemblaxo, 2500},
    {keys::PriceOf_Trinkeel, 3000},
    {keys::PriceOf_Rare, 10000},
    {keys::StatusOf_Tumo, kWorn},
    {keys::PriceOf_Rector, 2500},
    {keys::PriceOf_Teacher, 5000},
    {keys::PriceOf_SulkaBonus, 7500},
    {keys::PriceOf_ZemblaxoBonus, 10000},
    {keys::PriceOf_Kresh1, 12500},
    {keys::PriceOf_Kresh2, 25000},
    {keys::Kresh2Bonus, 1000},
    {keys::StatusOf_Tumo, kWorn},
    {keys::StatusOf_Gromby, kNotOwned},
    {keys::StatusOf_Sulka, kNotOwned},
    {keys::StatusOf_Drobin, kNotOwned},
    {keys::StatusOf_Bumbarello, kNotOwned},
    {keys::StatusOf_Zemblaxo, kNotOwned},
    {keys::StatusOf_Trinkeel, kNotOwned},
    {keys::StatusOf_Rare, kNotOwned},
    {keys::StatusOf_Rector, kNotOwned},
    {keys::StatusOf_SulkaBonus, kNotOwned},
    {keys::StatusOf_ZemblaxoBonus, kNotOwned},
    {keys::StatusOf_Kresh1, kNotOwned},
    {keys::StatusOf_Kresh2, kNotOwned},
}};

// A short initialiser would leave value-initialised rows with empty keys.
constexpr bool EveryRowHasAKey() {
  for (const FirstRunWrite& row : kFirstRun)
    if (row.key.empty()) return false;
  return true;
}
static_assert(EveryRowHasAKey());

// One overload for each type the variant can hold; a new type there will not compile without one
// here.
struct Writer {
  std::string_view key;
  void operator()(int32_t value) const { SafePrefs::SetInt(key, value); }
  void operator()(float value) const { SafePrefs::SetFloat(key, value); }
};

}  // namespace

void WriteFirstRunDefaults() {
  for (const FirstRunWrite& row : kFirstRun) std::visit(Writer{row.key}, row.value);
}

std::optional<int32_t> FirstRunInt(std::string_view key) {
  for (const FirstRunWrite& row : kFirstRun)
    if (row.key == key) {
      // A float row is passed over, so "Multiplier" ends in nothing, as does a key without a row
      // such as "Music", while "Balance" gives 60.
      if (const int32_t* value = std::get_if<int32_t>(&row.value)) return *value;
    }
  return std::nullopt;
}

}  // namespace tagalong
