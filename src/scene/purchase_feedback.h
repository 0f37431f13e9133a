#pragma once
// What a shop button does besides its purchase: the sound of money spent.
#include <functional>

namespace tagalong {

class ButtonsScripts;

// Plays one of the controller's clips by name; throws MissingSceneReference without a clip player.
void PlayControllerClip(ButtonsScripts& c, const char* clip);
// Runs buy, then plays "Purchased" if it took money. A refused purchase shows its own message and
// takes nothing, so it stays silent here.
void BuyWithFeedback(ButtonsScripts& c, const std::function<void()>& buy);

}  // namespace tagalong
