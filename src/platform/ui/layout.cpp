/*
 * Lays out trees of UI objects as flat lists of rectangles with transforms, then uses the lists to
 * find what lies under a point or where an object appears. A tree is walked parent first, so each
 * node builds on the finished rectangle and transform of its parent, which it refers to by index.
 * Hit tests run the list backward, take the point into the node's own space, and climb the parent
 * indices to find a control.
 */
#include "platform/ui/layout.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/joystick.h"
#include "platform/ui/ui.h"

namespace tg {
namespace {

// Below this the map is taken as flat; UI scales are far larger than this.
constexpr float kMinDeterminant = 1e-12f;

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Images and texts catch the pointer, and so do controls that have neither.
bool CatchesPointer(const GameObject& object) {
  for (const auto& c : object.components()) {
    if (!c->enabled) continue;
    if (dynamic_cast<const Image*>(c.get()) || dynamic_cast<const Text*>(c.get()) ||
        dynamic_cast<const Button*>(c.get()) || dynamic_cast<const FixedJoystick*>(c.get()))
      return true;
  }
  return false;
}

}  // namespace

bool Affine2::Invert(Affine2& out) const {
  const float det = glm::determinant(m);
  // The negated comparison also refuses a NaN determinant. On failure out is left as it was.
  if (!(std::fabs(det) > kMinDeterminant)) return false;
  out.m = glm::inverse(m);
  // Solving p = m * q + t for q gives inverse(m) * p - inverse(m) * t, and the second part is the
  // new offset.
  out.t = -(out.m * t);
  return true;
}

CanvasScaling CanvasScaling::Fit(Vec2 referenceSize, Vec2 windowSize) {
  CanvasScaling s;
  s.windowSize = {std::max(windowSize.x, 1.0f), std::max(windowSize.y, 1.0f)};
  if (!(referenceSize.x > 0.0f && referenceSize.y > 0.0f) || !Finite(referenceSize)) referenceSize = s.windowSize;
  // The smaller ratio lets the whole reference area fit, and the canvas gains room along the other
  // axis. A 400x300 reference in a 1200x600 window gives min(3, 2) = 2 and a 600x300 canvas.
  s.scale = std::min(s.windowSize.x / referenceSize.x, s.windowSize.y / referenceSize.y);
  s.canvasSize = s.windowSize / s.scale;
  return s;
}

UiRect ResolveRect(const RectTransform& rt, const UiRect& parent) {
  const Vec2 parentSize = parent.size();
  const Vec2 anchorLow = parent.min + rt.anchorMin * parentSize;
  const Vec2 anchorHigh = parent.min + rt.anchorMax * parentSize;
  // With both anchors equal, sizeDelta is the size itself; with anchors apart, it is added to the
  // span between them. In a parent from 0 to 100, anchors 0 and 1 with sizeDelta -20 give a width
  // of 80, and a centred pivot without offset places it from 10 to 90.
  const Vec2 size = (anchorHigh - anchorLow) + rt.sizeDelta;
  const Vec2 reference = anchorLow + (anchorHigh - anchorLow) * rt.pivot;
  const Vec2 pivotPoint = reference + rt.anchoredPosition;
  UiRect r;
  r.min = pivotPoint - rt.pivot * size;
  r.max = r.min + size;
  return r;
}

Affine2 LocalUiTransform(const Transform& transform, Vec2 pivotPoint) {
  const Vec3 scale = transform.localScale;
  // The rotation about z: where the rotation takes the x axis, seen in the canvas plane.
  const Vec3 x = transform.localRotation * Vec3(1.0f, 0.0f, 0.0f);
  const float angle = std::atan2(x.y, x.x);
  const float c = std::cos(angle), s = std::sin(angle);
  const glm::mat2 rotation(c, s, -s, c);  // columns
  const glm::mat2 scaling(scale.x, 0.0f, 0.0f, scale.y);
  Affine2 local;
  local.m = rotation * scaling;
  // This offset keeps the pivot in place. With scale 2 and the pivot at 10 the offset is -10, so
  // 10 stays at 10 and 15 moves to 20.
  local.t = pivotPoint - local.m * pivotPoint;
  return local;
}

void UiNode::Corners(Vec2 out[4]) const {
  out[0] = toCanvas.Apply(rect.min);
  out[1] = toCanvas.Apply({rect.max.x, rect.min.y});
  out[2] = toCanvas.Apply(rect.max);
  out[3] = toCanvas.Apply({rect.min.x, rect.max.y});
}

CanvasLayout::CanvasLayout(GameObject& canvasRoot, Vec2 windowSize) : root_(&canvasRoot) {
  const Canvas* canvas = canvasRoot.GetComponent<Canvas>();
  scaling_ = CanvasScaling::Fit(canvas ? canvas->referenceSize : windowSize, windowSize);
  // The node list stays empty here, so later lookups and hit tests find nothing.
  if (!canvasRoot.activeInHierarchy()) return;
  // The root's rectangle is the canvas itself, whatever its RectTransform says.
  UiNode root;
  root.object = &canvasRoot;
  root.rect = {{0.0f, 0.0f}, scaling_.canvasSize};
  // The root has to be node 0: its children are given parent index 0, and the hit test stops
  // before that index.
  nodes_.push_back(root);
  Transform& t = canvasRoot.transform();
  for (size_t i = 0; i < t.childCount(); ++i) Walk(t.GetChild(i).gameObject(), 0, 1);
}

void CanvasLayout::Walk(GameObject& object, int parent, int depth) {
  if (!object.activeSelf()) return;
  UiNode node;
  node.object = &object;
  node.parent = parent;
  node.depth = depth;
  const UiNode& up = nodes_[static_cast<size_t>(parent)];
  if (const RectTransform* rt = object.GetComponent<RectTransform>()) {
    node.rect = ResolveRect(*rt, up.rect);
    const Vec2 pivotPoint = node.rect.min + node.rect.size() * rt->pivot;
    // Children are laid out in this node's space, which its own scale and rotation then move.
    node.toCanvas = up.toCanvas * LocalUiTransform(object.transform(), pivotPoint);
  } else {
    node.rect = up.rect;
    node.toCanvas = up.toCanvas;
  }
  // Adding a node can move the list's storage, so the reference to the parent must not be used
  // after this. For the same reason children receive an index, not a pointer.
  nodes_.push_back(node);
  const int self = static_cast<int>(nodes_.size()) - 1;
  Transform& t = object.transform();
  for (size_t i = 0; i < t.childCount(); ++i) Walk(t.GetChild(i).gameObject(), self, depth + 1);
}

const UiNode* CanvasLayout::Find(const GameObject* object) const {
  for (const UiNode& n : nodes_)
    if (n.object == object) return &n;
  return nullptr;
}

bool CanvasLayout::ToLocal(const UiNode& node, Vec2 canvasPoint, Vec2& local) const {
  Affine2 inverse;
  // A node scaled flat, for example to zero width, has no inverse and so cannot be hit.
  if (!node.toCanvas.Invert(inverse)) return false;
  local = inverse.Apply(canvasPoint);
  return true;
}

// Parents are stored before children and earlier siblings before later ones. Going backward
// therefore lets a child win over its parent and a later sibling over an earlier one.
UiHit CanvasLayout::HitTest(Vec2 canvasPoint) const {
  UiHit hit;
  if (!Finite(canvasPoint)) return hit;
  // The canvas root itself catches nothing: the world behind it shows through.
  for (size_t i = nodes_.size(); i-- > 1;) {
    const UiNode& n = nodes_[i];
    Vec2 local;
    if (n.rect.empty() || !CatchesPointer(*n.object) || !ToLocal(n, canvasPoint, local) || !n.rect.Contains(local))
      continue;
    hit.target = &n;
    hit.object = n.object;
    // The pointer belongs to the nearest enabled control up the tree from what it landed on.
    for (const UiNode* up = &n; up; up = up->parent < 0 ? nullptr : &nodes_[static_cast<size_t>(up->parent)]) {
      // A disabled control is passed over and the climb goes on. An enabled button that is not
      // interactable still ends it, so a press on it does not reach a control further up. On one
      // object, a button comes before a joystick.
      if (auto* b = up->object->GetComponent<Button>(); b && b->enabled) {
        hit.button = b;
        break;
      }
      if (auto* j = up->object->GetComponent<FixedJoystick>(); j && j->enabled) {
        hit.joystick = j;
        break;
      }
    }
    // The topmost catching node ends the search even when no control was found, so plain images
    // and texts cover what lies behind them.
    return hit;
  }
  return hit;
}

Button* CanvasLayout::ButtonAt(Vec2 canvasPoint) const {
  Button* b = HitTest(canvasPoint).button;
  return b && b->interactable ? b : nullptr;
}

std::vector<CanvasLayout> LayoutCanvases(Scene& scene, Vec2 windowSize) {
  std::vector<CanvasLayout> out;
  for (GameObject* root : scene.roots())
    if (root->GetComponent<Canvas>() && root->activeInHierarchy()) out.emplace_back(*root, windowSize);
  return out;
}

UiHit HitTestWindow(const std::vector<CanvasLayout>& canvases, Vec2 windowPixel, int* canvasIndex) {
  for (size_t i = canvases.size(); i-- > 0;) {
    const CanvasLayout& c = canvases[i];
    // Canvases can differ in scale, so the pixel is converted separately for each one. The
    // returned target points into the caller's list and lasts only as long as that list is
    // unchanged.
    UiHit hit = c.HitTest(c.scaling().ToCanvas(windowPixel));
    if (hit.target) {
      if (canvasIndex) *canvasIndex = static_cast<int>(i);
      return hit;
    }
  }
  if (canvasIndex) *canvasIndex = -1;
  return {};
}

UiHit HitAt(Scene& scene, Vec2 canvasPoint) {
  std::vector<GameObject*> roots = scene.roots();
  for (size_t i = roots.size(); i-- > 0;) {
    const Canvas* canvas = roots[i]->GetComponent<Canvas>();
    if (!canvas || !roots[i]->activeInHierarchy()) continue;
    // Using the reference size as the window size gives a scale of 1 for ordinary sizes, so
    // canvasPoint is in reference units.
    const CanvasLayout layout(*roots[i], canvas->referenceSize);
    UiHit hit = layout.HitTest(canvasPoint);
    if (!hit.target) continue;
    hit.target = nullptr;  // it points into the layout, which goes with this scope
    return hit;
  }
  return {};
}

bool PressAt(Scene& scene, Vec2 canvasPoint) {
  const UiHit hit = HitAt(scene, canvasPoint);
  return hit.button && hit.button->interactable && hit.button->Press();
}

namespace {

// The node of a shown object on the first active canvas that lays it out, for a window of this size.
template <typename F>
bool WithNodeOf(Scene& scene, const GameObject& object, bool atReferenceSize, Vec2 windowSize, F&& f) {
  for (GameObject* root : scene.roots()) {
    const Canvas* canvas = root->GetComponent<Canvas>();
    if (!canvas || !root->activeInHierarchy()) continue;
    const CanvasLayout layout(*root, atReferenceSize ? canvas->referenceSize : windowSize);
    // The layout and node end with this scope, so f must copy out what it needs. When no canvas
    // holds the object, f is not called and the caller's output is untouched.
    if (const UiNode* n = layout.Find(&object)) {
      f(layout, *n);
      return true;
    }
  }
  return false;
}

}  // namespace

bool CanvasCenterOf(Scene& scene, const GameObject& object, Vec2& center) {
  return WithNodeOf(scene, object, true, Vec2(0.0f),
                    [&](const CanvasLayout&, const UiNode& n) { center = n.toCanvas.Apply(n.rect.center()); });
}

bool WindowBoxOf(Scene& scene, const GameObject& object, Vec2 windowSize, UiRect& box) {
  return WithNodeOf(scene, object, false, windowSize, [&](const CanvasLayout& layout, const UiNode& n) {
    Vec2 corners[4];
    n.Corners(corners);
    // The box starts as a single corner and grows to hold all four, since rotation can make any
    // corner the outermost. A square of side 10 turned by 45 degrees gives a box about 14.1 wide
    // at scale 1.
    box.min = box.max = layout.scaling().ToWindow(corners[0]);
    for (const Vec2& c : corners) {
      const Vec2 p = layout.scaling().ToWindow(c);
      box.min = glm::min(box.min, p);
      box.max = glm::max(box.max, p);
    }
  });
}

}  // namespace tg
