// The Kresh1 progress: one cell per follower met while the bonus is owned; the seventeenth adds
// 22 seconds to the game.
#include <string>

#include "menu/buttons_scripts.h"
#include "menu/scene_refs.h"
#include "persistence/progress_keys.h"
#include "persistence/safe_prefs.h"

namespace tagalong {
namespace {

constexpr int32_t kCells = 16;
constexpr int32_t kExtraSeconds = 22;
const tg::Vec4 kFilledCell{0.0f, 142.0f / 255.0f, 89.0f / 255.0f, 1.0f};

}  // namespace

void ButtonsScripts::Kresh1BonusCounter() {
  if (SafePrefs::GetInt(keys::StatusOf_Kresh1, 0) != 1) return;
  const int32_t n = ++ForActivateKreshBonus;
  tg::GameObject& panel = TAGALONG_REQUIRED(Kresh1Bonus);
  if (n <= kCells) {
    tg::GameObject& cell = panel.transform().GetChild(static_cast<size_t>(n - 1)).gameObject();
    Required(cell.GetComponent<tg::Image>(), "image of a Kresh1 cell").color = kFilledCell;
  }
  if (n == kCells + 1) {
    clips().Stop();
    panel.SetActive(false);
    TimeForGame += static_cast<float>(kExtraSeconds);
    TAGALONG_REQUIRED(TimerBonusPanel).gameObject().SetActive(true);
    TAGALONG_REQUIRED(AmountOfAdditionalTimeBonus).text = "+" + std::to_string(kExtraSeconds);
  }
  // The panel starts its animation with the first cell already filled.
  if (n == 1) clips().Play("KreshBonusAnimation");
}

}  // namespace tagalong
