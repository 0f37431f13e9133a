#pragma once
// A strip along the top of the screen while progress is not being saved, saying why in a few words.
// It asks the storage every frame, so it comes with the first failed commit and goes with the first
// good one; it covers nothing a player needs.
#include "platform/core/game_object.h"
#include "platform/services/prefs_storage.h"
#include "platform/ui/ui.h"

namespace tagalong {

class SaveNotice : public tg::Behaviour {
 public:
  tg::GameObject* Banner = nullptr;  // shown while saving fails; set by the scene, a child of this object
  tg::Text* Message = nullptr;       // the banner's text; set by the scene

  void Update() override;

  // The notice for a kind of trouble; empty for none.
  static const char* TextFor(tg::SaveTrouble trouble);
};

}  // namespace tagalong
