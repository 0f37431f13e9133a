// Notices over everything else on the canvas: the strip that says progress is not being saved.
#include "menu/save_notice.h"
#include "scene/canvas.h"
#include "scene/canvas_style.h"

namespace tagalong {
using namespace style;

void BuildSaveNotice(UiBuilder& ui, tg::GameObject* canvas) {
  // Thin and at the very top, above the balance and the timer: play goes on under it.
  tg::GameObject& node = ui.Node("SaveNotice", canvas, Rect::At(kTop, {0, -36}, {1080, 72}));
  auto& notice = node.AddComponent<SaveNotice>();
  notice.Banner = &ui.Panel("Banner", &node, Rect::Fill(), {0.62f, 0.12f, 0.1f, 0.92f}, false, "rect").gameObject();
  notice.Message = &ui.Label("Text", notice.Banner, Rect::Fill(), SaveNotice::TextFor(tg::SaveTrouble::Failing), 34.0f);
}

}  // namespace tagalong
