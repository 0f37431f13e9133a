/*
 * Builds canvas elements by layering: Node makes a scene object and places it, Panel and Label
 * each add one drawing component to such an object, and a button is a panel with a label inside.
 * Callers get the component back and can adjust it further.
 */
#include "scene/ui_builder.h"

namespace tagalong {

tg::GameObject& UiBuilder::Node(const std::string& name, tg::GameObject* parent, const Rect& rect, bool active) {
  tg::GameObject& obj = scene_.CreateObject(name, parent);
  auto& rt = obj.AddComponent<tg::RectTransform>();
  rt.anchorMin = rect.anchorMin;
  rt.anchorMax = rect.anchorMax;
  rt.anchoredPosition = rect.position;
  rt.sizeDelta = rect.size;
  rt.pivot = rect.pivot;
  // Set before Panel or Label adds its component, so with active false the image joins an object
  // already switched off.
  obj.SetActive(active);
  return obj;
}

tg::Image& UiBuilder::Panel(const std::string& name, tg::GameObject* parent, const Rect& rect, tg::Vec4 color,
                            bool active, const char* sprite) {
  auto& image = Node(name, parent, rect, active).AddComponent<tg::Image>();
  image.color = color;
  image.sprite = sprite;
  return image;
}

tg::Text& UiBuilder::Label(const std::string& name, tg::GameObject* parent, const Rect& rect, const std::string& text,
                           float fontSize, tg::Vec4 color) {
  auto& t = Node(name, parent, rect).AddComponent<tg::Text>();
  t.text = text;
  t.fontSize = fontSize;
  t.color = color;
  return t;
}

tg::Button& UiBuilder::ButtonWithLabel(const std::string& name, tg::GameObject* parent, const Rect& rect,
                                       const std::string& label, tg::Vec4 color, bool active, float fontSize) {
  tg::Image& background = Panel(name, parent, rect, color, active);
  // Fill anchors the label to the parent's corners with no extra size, so it follows the button's
  // size.
  Label("Text", &background.gameObject(), Rect::Fill(), label, fontSize);
  // The button sits on the same object as its background image, not on the label.
  return background.gameObject().AddComponent<tg::Button>();
}

}  // namespace tagalong
