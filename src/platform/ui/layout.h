#pragma once
// Where the UI elements of a canvas are: one walk of the canvas tree that both drawing and hit testing
// use, so a button is pressed exactly where it is drawn.
//
// Canvas space is in reference units with the origin at the bottom left and y up (anchoredPosition.y > 0
// moves up). Window space is in pixels with the origin at the top left and y down.
#include <vector>

#include "platform/core/math.h"
#include "platform/core/scene.h"

namespace tg {

class Button;
class Canvas;
class FixedJoystick;
class RectTransform;

struct UiRect {
  Vec2 min{0.0f};
  Vec2 max{0.0f};

  Vec2 size() const { return max - min; }
  Vec2 center() const { return (min + max) * 0.5f; }
  bool empty() const { return !(max.x > min.x && max.y > min.y); }
  bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// A 2D affine map: p -> m * p + t.
struct Affine2 {
  glm::mat2 m{1.0f};
  Vec2 t{0.0f};

  Vec2 Apply(Vec2 p) const { return m * p + t; }
  Affine2 operator*(const Affine2& inner) const { return {m * inner.m, m * inner.t + t}; }
  // False when the map squashes the plane (a zero scale): nothing maps back.
  bool Invert(Affine2& out) const;
};

// The canvas is scaled uniformly so that its reference size fits the window, and grows in the other
// direction to cover the whole window: anchors stretch to the window's edges.
struct CanvasScaling {
  float scale = 1.0f;     // window pixels per reference unit
  Vec2 canvasSize{0.0f};  // the canvas in reference units (window / scale)
  Vec2 windowSize{0.0f};  // pixels

  static CanvasScaling Fit(Vec2 referenceSize, Vec2 windowSize);
  Vec2 ToWindow(Vec2 canvasPoint) const { return {canvasPoint.x * scale, windowSize.y - canvasPoint.y * scale}; }
  Vec2 ToCanvas(Vec2 windowPixel) const { return {windowPixel.x / scale, (windowSize.y - windowPixel.y) / scale}; }
};

// The rectangle of a RectTransform inside its parent's rectangle: the anchors pick a span of the
// parent, sizeDelta is added to that span, and the pivot sits at anchoredPosition from the point of the
// span the pivot names.
UiRect ResolveRect(const RectTransform& rt, const UiRect& parent);

// The local scale (x, y) and rotation about z of a UI object, applied about its pivot.
Affine2 LocalUiTransform(const Transform& transform, Vec2 pivotPoint);

// One shown object of a canvas.
struct UiNode {
  GameObject* object = nullptr;
  int parent = -1;   // index into the layout's nodes; -1 for the canvas root
  int depth = 0;     // 0 for the canvas root
  UiRect rect;       // in the node's layout space (its parent's local space, canvas units)
  Affine2 toCanvas;  // layout space -> canvas space, with every scale and rotation up the tree

  // The rectangle's corners in canvas space: bottom left, bottom right, top right, top left.
  void Corners(Vec2 out[4]) const;
};

// What a pointer lands on. `target` points into the layout that made the hit.
struct UiHit {
  const UiNode* target = nullptr;     // the topmost element under the point (an image, text or control)
  Button* button = nullptr;           // the button that element belongs to, interactable or not
  FixedJoystick* joystick = nullptr;  // or the joystick it belongs to
  GameObject* object = nullptr;       // the target's object
};

// The layout of one canvas (a root object with a Canvas) for a window of the given size.
class CanvasLayout {
 public:
  CanvasLayout(GameObject& canvasRoot, Vec2 windowSize);

  GameObject& root() const { return *root_; }
  const CanvasScaling& scaling() const { return scaling_; }
  // Objects active in hierarchy, in drawing order: the hierarchy depth first, parents before children.
  // An object without a RectTransform takes its parent's rectangle.
  const std::vector<UiNode>& nodes() const { return nodes_; }
  const UiNode* Find(const GameObject* object) const;

  // The topmost element at a canvas point; later-drawn elements are on top. Images and texts catch
  // the pointer (even a transparent one, like a modal backdrop), as do buttons and joysticks.
  UiHit HitTest(Vec2 canvasPoint) const;
  // The button a press at this point would press: null when the topmost element belongs to no
  // button or to one that is not interactable.
  Button* ButtonAt(Vec2 canvasPoint) const;
  // Maps a canvas point into the node's layout space; false when the node is squashed flat.
  bool ToLocal(const UiNode& node, Vec2 canvasPoint, Vec2& local) const;

 private:
  void Walk(GameObject& object, int parent, int depth);

  GameObject* root_;
  CanvasScaling scaling_;
  std::vector<UiNode> nodes_;
};

// Every canvas of the scene, in the order of the scene's roots (later canvases draw on top).
std::vector<CanvasLayout> LayoutCanvases(Scene& scene, Vec2 windowSize);

// The hit on the topmost canvas that has one, at a window pixel; index of that canvas in `canvases`.
UiHit HitTestWindow(const std::vector<CanvasLayout>& canvases, Vec2 windowPixel, int* canvasIndex = nullptr);

// What a click at this canvas point (reference units, the canvas at exactly its reference size) lands
// on, on the topmost canvas that has a hit; `target` is left null (`object` says what was hit).
UiHit HitAt(Scene& scene, Vec2 canvasPoint);

// Presses whatever button a click at this canvas point would press, right away. True if a button's
// operation ran. For headless runs.
bool PressAt(Scene& scene, Vec2 canvasPoint);

// The centre of an object's rectangle in canvas units at the canvas's reference size; false when it is
// not shown on any canvas. Lets headless runs and tests aim a press at a named object.
bool CanvasCenterOf(Scene& scene, const GameObject& object, Vec2& center);

// The box round an object's rectangle in window pixels (origin at the top left), for a window of this
// size; false when it is not shown on any canvas. Lets a browser test aim a finger at a named object.
bool WindowBoxOf(Scene& scene, const GameObject& object, Vec2 windowSize, UiRect& box);

}  // namespace tg
