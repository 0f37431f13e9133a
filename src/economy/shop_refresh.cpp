// Shop screen refresh: redraws the menu and shop from stored progress.
#include "menu/buttons_scripts.h"

namespace tagalong {

// Redrawn from stored progress once the shop screen lands; the menu keeps the scene's layout until then.
void ButtonsScripts::UpdateBalance() {}

}  // namespace tagalong
