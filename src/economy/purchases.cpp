// Purchases: the two upgrades, wearing and buying looks, buying bonuses, and the Kresh2 reward.
// Statuses are stored before the wallet changes, and a look's purchase count last.
#include "menu/buttons_scripts.h"
#include "menu/scene_refs.h"
#include "persistence/progress_keys.h"
#include "persistence/safe_prefs.h"
#include "platform/core/math.h"

namespace tagalong {
namespace {

bool CanPay(int32_t price) { return SafePrefs::GetInt(keys::Balance, 0) >= price; }
void Pay(int32_t price) { SafePrefs::SetInt(keys::Balance, SafePrefs::GetInt(keys::Balance, 0) - price); }

}  // namespace

// The refresh offers an upgrade only while the wallet covers it; the upgrade itself does not check.
void ButtonsScripts::Upgrade(std::string_view costKey, void (*raise)()) {
  const int32_t cost = SafePrefs::GetInt(costKey, 0);
  Pay(cost);
  SafePrefs::SetInt(costKey, tg::RoundToInt(static_cast<float>(cost) * 1.2f));
  raise();
  UpdateBalance();
}

void ButtonsScripts::TimeBoost() {
  Upgrade(keys::CostOfTime, [] { SafePrefs::SetInt(keys::Time, SafePrefs::GetInt(keys::Time, 0) + 1); });
}

void ButtonsScripts::MultiplyBoost() {
  Upgrade(keys::CostOfMultiply,
          [] { SafePrefs::SetFloat(keys::Multiplier, SafePrefs::GetFloat(keys::Multiplier, 0.0f) + 0.1f); });
}

void ButtonsScripts::WearLook(int32_t look) {
  TAGALONG_REQUIRED(zorvan.at(static_cast<size_t>(SafePrefs::GetInt(keys::SelectedZorvan, 0)))).SetActive(false);
  SafePrefs::SetInt(keys::SelectedZorvan, look);
  SafePrefs::SetInt(kLooks[static_cast<size_t>(look)].statusKey, 2);
  // Exactly one look is worn: the one worn before steps back to owned.
  for (const LookEntry& other : kLooks) {
    if (other.index == look || SafePrefs::GetInt(other.statusKey, 0) != 2) continue;
    SafePrefs::SetInt(other.statusKey, 1);
    break;
  }
  UpdateBalance();
}

void ButtonsScripts::BuyLook(int32_t look) {
  const LookEntry& entry = kLooks[static_cast<size_t>(look)];
  // An owned look is never sold again: that charged twice and could leave no look worn.
  if (SafePrefs::GetInt(entry.statusKey, 0) != 0) return;
  const int32_t price = SafePrefs::GetInt(*entry.priceKey, 0);
  if (!CanPay(price)) {
    clips().Play("NotEnoughMoneyAnim");
    return;
  }
  SafePrefs::SetInt(entry.statusKey, 1);
  Pay(price);
  SafePrefs::SetInt(keys::NumberOfPurchasedSkins, SafePrefs::GetInt(keys::NumberOfPurchasedSkins, 0) + 1);
  if (look == kRareLook)
    clips().Play("RareSkinPurchase");
  else
    UpdateBalance();
}

void ButtonsScripts::LookOperation(int32_t look, int32_t status) {
  if (status == 0) BuyLook(look);
  if (status == 1) WearLook(look);
}

void ButtonsScripts::Tumo() { WearLook(0); }
void ButtonsScripts::Gromby(int32_t status) { LookOperation(1, status); }
void ButtonsScripts::Sulka(int32_t status) { LookOperation(2, status); }
void ButtonsScripts::Drobin(int32_t status) { LookOperation(3, status); }
void ButtonsScripts::Bumbarello(int32_t status) { LookOperation(4, status); }
void ButtonsScripts::Zemblaxo(int32_t status) { LookOperation(5, status); }
void ButtonsScripts::Trinkeel(int32_t status) { LookOperation(6, status); }
void ButtonsScripts::Rare(int32_t status) { LookOperation(kRareLook, status); }

void ButtonsScripts::BuyBonus(int32_t bonus) {
  const BonusEntry& entry = kBonuses[static_cast<size_t>(bonus)];
  if (SafePrefs::GetInt(entry.statusKey, 0) == 1) return;  // bought once, paid once
  const int32_t price = SafePrefs::GetInt(entry.priceKey, 0);
  if (!CanPay(price)) {
    clips().Play("NotEnoughMoneyAnim");
    return;
  }
  SafePrefs::SetInt(entry.statusKey, 1);
  Pay(price);
  UpdateBalance();
}

void ButtonsScripts::Rector() { BuyBonus(0); }
void ButtonsScripts::Teacher() { BuyBonus(1); }
void ButtonsScripts::SulkaBonus() { BuyBonus(2); }
void ButtonsScripts::ZemblaxoBonus() { BuyBonus(3); }
void ButtonsScripts::Kresh1() { BuyBonus(4); }

// The price is only what the wallet must reach: the purchase pays coins in.
void ButtonsScripts::Kresh2() {
  if (SafePrefs::GetInt(keys::StatusOf_Kresh2, 0) == 1) return;  // its coins come once
  if (!CanPay(SafePrefs::GetInt(keys::PriceOf_Kresh2, 0))) {
    clips().Play("NotEnoughMoneyAnim");
    return;
  }
  SafePrefs::SetInt(keys::StatusOf_Kresh2, 1);
  SafePrefs::SetInt(keys::Balance, tg::ClampToInt32(int64_t{SafePrefs::GetInt(keys::Balance, 0)} +
                                                    SafePrefs::GetInt(keys::Kresh2Bonus, 0)));
  clips().Play("Kresh2Bonus");
}

void ButtonsScripts::CloseKresh2Bonus() {
  TAGALONG_REQUIRED(Kresh2BonusPanel).SetActive(false);
  UpdateBalance();
}

}  // namespace tagalong
