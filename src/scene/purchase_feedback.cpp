/*
 * Detects a purchase by comparing the stored balance before and after the callback, so buy needs
 * no return value but must have written the new balance by the time it returns.
 */
#include "scene/purchase_feedback.h"

#include "menu/buttons_scripts.h"
#include "menu/scene_refs.h"
#include "persistence/progress_keys.h"
#include "persistence/safe_prefs.h"

namespace tagalong {

void PlayControllerClip(ButtonsScripts& c, const char* clip) {
  Required(c.gameObject().GetComponent<tg::ClipPlayer>(), "clip player").Play(clip);
}

void BuyWithFeedback(ButtonsScripts& c, const std::function<void()>& buy) {
  const int32_t before = SafePrefs::GetInt(keys::Balance, 0);
  buy();
  if (SafePrefs::GetInt(keys::Balance, 0) < before) PlayControllerClip(c, "Purchased");
}

}  // namespace tagalong
