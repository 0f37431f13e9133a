/*
 * Prints the shown part of a scene's canvases as indented text. Each canvas tree is walked depth
 * first, a parent's line before its children's, and the whole walk appends to one shared string.
 */
#include "platform/ui/describe.h"

#include <cstdio>

#include "platform/core/quote.h"
#include "platform/ui/ui.h"

namespace tg {

// An ad's body (its longest text) in three-byte letters, escapes and all, with room to spare.
constexpr size_t kShownTextBytes = 2048;

std::string QuotedUiText(std::string_view text) { return Quoted(text, kShownTextBytes); }

namespace {

void Describe(GameObject& obj, int depth, std::string& out) {
  // Returning here also leaves out the whole subtree, so children of an inactive object are not
  // printed.
  if (!obj.activeSelf()) return;
  out.append(static_cast<size_t>(depth) * 2, ' ');
  out += obj.name();
  if (auto* b = obj.GetComponent<Button>()) out += b->interactable && b->enabled ? " [button]" : " [button, disabled]";
  if (auto* t = obj.GetComponent<Text>()) out += " " + QuotedUiText(t->text);
  // A full image adds nothing, while a fill of 0.25 prints as fill=0.25.
  if (auto* img = obj.GetComponent<Image>(); img && img->fillAmount() < 1.0f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, " fill=%.2f", img->fillAmount());
    out += buf;
  }
  out += '\n';
  for (size_t i = 0; i < obj.transform().childCount(); ++i)
    Describe(obj.transform().GetChild(i).gameObject(), depth + 1, out);
}

}  // namespace

std::string DescribeVisibleUi(Scene& scene) {
  std::string out;
  for (GameObject* root : scene.roots())
    if (root->GetComponent<Canvas>()) Describe(*root, 0, out);
  return out;
}

}  // namespace tg
