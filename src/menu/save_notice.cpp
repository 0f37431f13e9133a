/*
 * Polls the storage each frame for its save trouble, turns the kind of trouble into a phrase and
 * shows or hides the banner to match. Without a storage service it counts as no trouble.
 */
#include "menu/save_notice.h"

#include "app/phrases.h"
#include "platform/core/engine.h"
#include "platform/services/prefs_storage.h"

namespace tagalong {

const char* SaveNotice::TextFor(tg::SaveTrouble trouble) {
  switch (trouble) {
    case tg::SaveTrouble::None:
      return "";
    case tg::SaveTrouble::NoSpace:
      return Say(Phrase::SaveNoSpace);
    case tg::SaveTrouble::Busy:
      return Say(Phrase::SaveBusy);
    case tg::SaveTrouble::Denied:
      return Say(Phrase::SaveDenied);
    case tg::SaveTrouble::Failing:
      break;
  }
  // Reached by Failing and by any value without a case, so an unexpected kind still gets a general
  // message.
  return Say(Phrase::SaveFailing);
}

void SaveNotice::Update() {
  if (!Banner || !Message) return;
  const tg::PrefsStorage* store = engine().services().prefs;
  const tg::SaveTrouble trouble = store ? store->saveTrouble() : tg::SaveTrouble::None;
  if (trouble != tg::SaveTrouble::None) Message->text = TextFor(trouble);
  // Switches the banner only when its state has to change.
  if (Banner->activeSelf() != (trouble != tg::SaveTrouble::None)) Banner->SetActive(trouble != tg::SaveTrouble::None);
}

}  // namespace tagalong
