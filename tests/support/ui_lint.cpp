#include "support/ui_lint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "desktop/font_atlas.h"
#include "platform/core/scene.h"
#include "platform/ui/layout.h"
#include "platform/ui/ui.h"

namespace tg {
namespace {

constexpr float kSlack = 1.0f;          // pixels a text may reach past its holder (anti-aliasing)
constexpr float kHidingAlpha = 0.85f;   // an element at least this opaque hides what lies wholly under it
constexpr float kCoveringAlpha = 0.3f;  // fainter elements over a text leave it readable
constexpr float kHeldShare = 0.25f;     // of an element's area over its holder

struct Box {
  Vec2 min{1e30f}, max{-1e30f};
  void Add(Vec2 p) { min = glm::min(min, p), max = glm::max(max, p); }
  bool empty() const { return !(max.x > min.x && max.y > min.y); }
  float area() const { return empty() ? 0.0f : (max.x - min.x) * (max.y - min.y); }
  bool Contains(const Box& b, float slack) const {
    return b.min.x >= min.x - slack && b.min.y >= min.y - slack && b.max.x <= max.x + slack && b.max.y <= max.y + slack;
  }
  // How far b reaches outside this box, the largest of its four sides.
  float Overhang(const Box& b) const {
    return std::max({min.x - b.min.x, min.y - b.min.y, b.max.x - max.x, b.max.y - max.y, 0.0f});
  }
  Box Intersect(const Box& b) const { return {glm::max(min, b.min), glm::min(max, b.max)}; }
};

struct Element {
  const UiNode* node = nullptr;
  int order = 0;  // drawing order: a node's image, then its text
  Box box;        // window pixels: the image's rectangle, or the text's ink
  float alpha = 1.0f;
  bool isText = false, isButton = false, hidden = false;
  bool round = false;  // a circle or ring: only its disc covers
  bool whole = true;   // not cut short by its fill amount: a bar being filled holds nothing
  Vec2 centre{0.0f}, radii{0.0f};

  // Whether this image covers any of b.
  bool Overlaps(const Box& b) const {
    const Box common = box.Intersect(b);
    if (common.empty() || common.max.x - common.min.x < kSlack || common.max.y - common.min.y < kSlack) return false;
    if (!round) return true;
    const Vec2 nearest = glm::clamp(centre, b.min, b.max);
    const Vec2 d = (nearest - centre) / glm::max(radii - Vec2(kSlack), Vec2(1e-3f));
    return glm::dot(d, d) < 1.0f;
  }
};

Box WindowBox(const UiNode& node, const CanvasScaling& s, const UiRect& r) {
  Box b;
  for (Vec2 p : {r.min, Vec2{r.max.x, r.min.y}, r.max, Vec2{r.min.x, r.max.y}})
    b.Add(s.ToWindow(node.toCanvas.Apply(p)));
  return b;
}

// The ink of a text: its glyph cells less the distance field's padding.
Box InkBox(const UiNode& node, const TextLayout& layout, float fontSize, const CanvasScaling& s) {
  Box b;
  const float pad = FontAtlas::kPadding * fontSize / FontAtlas::kBakeSize;
  for (const PlacedGlyph& g : layout.glyphs) {
    const UiRect ink{g.min + Vec2(pad), g.max - Vec2(pad)};
    if (ink.empty()) continue;
    const Box one = WindowBox(node, s, ink);
    b.Add(one.min), b.Add(one.max);
  }
  return b;
}

bool IsAncestor(const std::vector<UiNode>& nodes, const UiNode* maybe, const UiNode* of) {
  for (int i = of->parent; i >= 0; i = nodes[static_cast<size_t>(i)].parent)
    if (&nodes[static_cast<size_t>(i)] == maybe) return true;
  return false;
}

std::string Px(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f px", std::ceil(v));
  return buf;
}

void LintCanvas(const CanvasLayout& layout, FontAtlas& font, std::vector<UiFinding>& out) {
  const CanvasScaling& s = layout.scaling();
  const std::vector<UiNode>& nodes = layout.nodes();
  std::vector<Element> elements;
  for (const UiNode& n : nodes) {
    const Image* image = n.object->GetComponent<Image>();
    if (image && image->enabled && image->color.w > 0.0f && image->fillAmount() > 0.0f && !n.rect.empty()) {
      Element e;
      e.node = &n;
      UiRect drawn = n.rect;  // filled from the left
      drawn.max.x = drawn.min.x + drawn.size().x * image->fillAmount();
      e.box = WindowBox(n, s, drawn);
      e.alpha = image->color.w;
      const std::string sprite = image->sprite;
      e.whole = image->fillAmount() >= 1.0f;
      e.round = (sprite == "circle" || sprite == "disc" || sprite == "ring") && e.whole;
      e.centre = s.ToWindow(n.toCanvas.Apply(n.rect.center()));
      e.radii =
          n.rect.size() * 0.5f * Vec2(glm::length(n.toCanvas.m[0]) * s.scale, glm::length(n.toCanvas.m[1]) * s.scale);
      e.isButton = n.object->GetComponent<Button>() != nullptr;
      e.order = static_cast<int>(elements.size());
      elements.push_back(e);
    }
    const Text* text = n.object->GetComponent<Text>();
    if (text && text->enabled && !text->text.empty() && text->color.w > 0.0f && n.rect.size().x > 0.0f) {
      const TextLayout laid = font.Fit(text->text, text->fontSize, text->minFontSize, text->align, n.rect);
      if (laid.splitWords > 0) out.push_back({ObjectPath(*n.object), "", "a word is split across lines"});
      Element e;
      e.node = &n;
      e.box = InkBox(n, laid, laid.fontSize, s);
      e.isText = true;
      e.order = static_cast<int>(elements.size());
      if (!e.box.empty()) elements.push_back(e);
    }
  }

  // What lies wholly under a later, nearly opaque element is not seen at all. A cover may hide a
  // text with its element on purpose; a button hiding a text but not the element it belongs to
  // (a label on a wheel) hides something the player was meant to read.
  auto imageOf = [&](const UiNode* n) -> const Element* {
    for (const Element& x : elements)
      if (x.node == n && !x.isText) return &x;
    return nullptr;
  };
  for (Element& e : elements)
    for (const Element& over : elements)
      if (!over.isText && over.order > e.order && over.alpha >= kHidingAlpha && over.box.Contains(e.box, 0.0f) &&
          !IsAncestor(nodes, over.node, e.node) && over.node != e.node) {
        e.hidden = true;
        if (e.isText && over.isButton) {
          const Element* own = imageOf(e.node);
          if (!own && e.node->parent >= 0) own = imageOf(&nodes[static_cast<size_t>(e.node->parent)]);
          if (!own || !over.box.Contains(own->box, 0.0f))
            out.push_back({ObjectPath(*e.node->object), ObjectPath(*over.node->object), "text hidden under a button"});
        }
        break;
      }

  const Box window{{0.0f, 0.0f}, s.windowSize};
  for (const Element& e : elements) {
    if (e.hidden || !(e.isText || e.isButton)) continue;
    const std::string path = ObjectPath(*e.node->object);
    // The holder: the smallest element drawn before this one under a good part of it (a button
    // hanging half off its card still has that card for holder).
    const Element* holder = nullptr;
    for (const Element& h : elements)
      if (!h.isText && !h.hidden && h.whole && h.order < e.order && h.node != e.node &&
          h.box.Intersect(e.box).area() >= kHeldShare * e.box.area() && (!holder || h.box.area() < holder->box.area()))
        holder = &h;
    const Box& room = holder ? holder->box : window;
    if (!room.Contains(e.box, kSlack))
      out.push_back({path, holder ? ObjectPath(*holder->node->object) : std::string(),
                     std::string(e.isText ? "text" : "button") + " reaches " + Px(room.Overhang(e.box)) + " out of " +
                         (holder ? "its panel" : "the window")});
    if (holder && !window.Contains(e.box, kSlack))
      out.push_back({path, "",
                     std::string(e.isText ? "text" : "button") + " reaches " + Px(window.Overhang(e.box)) +
                         " out of the window"});
    if (!e.isText) continue;

    for (const Element& over : elements) {
      if (over.order <= e.order || over.hidden || IsAncestor(nodes, over.node, e.node)) continue;
      if (!over.Overlaps(e.box)) continue;
      if (over.isText) {
        if (IsAncestor(nodes, e.node, over.node)) continue;  // inside this text's own element
        out.push_back({path, ObjectPath(*over.node->object), "text drawn over by another text"});
      } else if (over.alpha >= kCoveringAlpha) {
        out.push_back({path, ObjectPath(*over.node->object), "text covered by a later element"});
      }
    }
  }
}

}  // namespace

std::string ObjectPath(const GameObject& object) {
  std::string path = object.name();
  for (const Transform* t = object.transform().parent(); t; t = t->parent()) path = t->gameObject().name() + "/" + path;
  return path;
}

std::vector<UiFinding> LintUi(Scene& scene, Vec2 windowSize, FontAtlas& font) {
  std::vector<UiFinding> out;
  for (const CanvasLayout& layout : LayoutCanvases(scene, windowSize)) LintCanvas(layout, font, out);
  return out;
}

}  // namespace tg
