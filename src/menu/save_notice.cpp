#include "menu/save_notice.h"

#include "platform/core/engine.h"
#include "platform/services/prefs_storage.h"

namespace tagalong {

const char* SaveNotice::TextFor(tg::SaveTrouble trouble) {
  switch (trouble) {
    case tg::SaveTrouble::None:
      return "";
    case tg::SaveTrouble::NoSpace:
      return "Прогресс не сохраняется: нет места на диске";
    case tg::SaveTrouble::Busy:
      return "Прогресс не сохраняется: файл занят другой программой";
    case tg::SaveTrouble::Denied:
      return "Прогресс не сохраняется: нет доступа к файлу";
    case tg::SaveTrouble::Failing:
      break;
  }
  return "Прогресс не сохраняется: ошибка записи";
}

void SaveNotice::Update() {
  if (!Banner || !Message) return;
  const tg::PrefsStorage* store = engine().services().prefs;
  const tg::SaveTrouble trouble = store ? store->saveTrouble() : tg::SaveTrouble::None;
  if (trouble != tg::SaveTrouble::None) Message->text = TextFor(trouble);
  if (Banner->activeSelf() != (trouble != tg::SaveTrouble::None)) Banner->SetActive(trouble != tg::SaveTrouble::None);
}

}  // namespace tagalong
