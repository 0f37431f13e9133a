#pragma once
// The game's canvas, built in code. Each part fills the controller's references to what it builds.
// Later siblings draw over earlier ones, so the parts are built bottom layer first.
#include "platform/anim/clip_player.h"
#include "scene/ui_builder.h"

namespace tagalong {

class ButtonsScripts;

// When the countdown clip "321" says go and the game starts.
inline constexpr float kCountdownStart = 3.0f;
// The countdown's digits, and its start cue, which must fit one line.
inline constexpr float kCountdownDigitSize = 320.0f;
inline constexpr float kCountdownCueSize = 170.0f;

void BuildMenuCanvas(UiBuilder& ui, tg::GameObject* canvas, ButtonsScripts& c);
void BuildModePanel(UiBuilder& ui, tg::GameObject* canvas, ButtonsScripts& c);
void BuildShopCanvas(UiBuilder& ui, tg::GameObject* canvas, ButtonsScripts& c);
void BuildUniversalPanel(UiBuilder& ui, tg::GameObject* canvas, ButtonsScripts& c);
void BuildGameCanvas(UiBuilder& ui, tg::GameObject* canvas, ButtonsScripts& c);
void BuildResultCanvas(UiBuilder& ui, tg::GameObject* canvas, ButtonsScripts& c);
void BuildStartupCanvas(UiBuilder& ui, tg::GameObject* canvas, ButtonsScripts& c);
// The strip that says progress is not being saved; built last, over everything.
void BuildSaveNotice(UiBuilder& ui, tg::GameObject* canvas);
// Numbers kept on one line, the menu wallet's room, and the feedback on gains of money; after the
// parts above.
void BuildGainFeedback(UiBuilder& ui, ButtonsScripts& c);
// The hidden shots the renderer takes the shop's pictures from ("picture:look<i>",
// "picture:bonus_<name>").
void BuildPictureStudio(tg::Scene& scene);
// A padlock (shackle over a body) filling the rect.
void BuildLock(UiBuilder& ui, tg::GameObject* parent, const Rect& rect, tg::Vec4 colour);
// The clips the controller plays by name, on its own clip player.
void BuildControllerClips(tg::Scene& scene, ButtonsScripts& c, tg::ClipPlayer& clips);

}  // namespace tagalong
