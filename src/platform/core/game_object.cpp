/*
 * Keeps the object tree, its cached world poses and its cached activity flags in step. Poses are
 * lazy: a read climbs to the root and recomputes where the stored inputs no longer match. Activity
 * is eager: a change refreshes the flags down the subtree first, then notifies components, and
 * behaviours drop their routines when they go inactive.
 */
#include "platform/core/game_object.h"

#include <algorithm>
#include <atomic>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"
#include "platform/core/scene.h"

namespace tg {

void Transform::SetParent(Transform* parent) {
  if (parent == parent_) return;
  for (Transform* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // Sampled before relinking, since the new chain of parents may change the answer and only a real
  // change is notified.
  const bool wasActive = owner_.activeInHierarchy();
  if (parent_) parent_->RemoveChild(this);
  const bool wasRoot = !parent_;
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  // The scene is told only when the object gains its first parent or loses its last; a move
  // between two parents leaves the roots alone.
  if (wasRoot != !parent_) owner_.scene().SetRoot(owner_, !parent_);
  owner_.RefreshActiveInHierarchy();
  const bool isActive = owner_.activeInHierarchy();
  if (wasActive != isActive) owner_.NotifyActive(isActive);
}

void Transform::RemoveChild(Transform* child) { std::erase(children_, child); }

namespace {

// Versions are unique across all transforms, so a pose version also tells which parent it came from.
std::atomic<uint64_t> lastWorldVersion{0};

}  // namespace

const Transform::World& Transform::world() const {
  const World* up = parent_ ? &parent_->world() : nullptr;
  // Computed poses start at version 1, so 0 can stand for having no parent. If a parent goes from
  // version 5 to 7, a child holding 5 recomputes on its next read.
  const uint64_t parentVersion = up ? up->version : 0;
  World& w = world_;
  if (w.version != 0 && w.fromParentVersion == parentVersion && SameBits(w.fromPosition, localPosition) &&
      SameBits(w.fromRotation, localRotation) && SameBits(w.fromScale, localScale))
    return w;
  const glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition) * glm::mat4_cast(localRotation) *
                      glm::scale(glm::mat4(1.0f), localScale);
  w.matrix = up ? up->matrix * m : m;
  w.position = up ? Vec3(up->matrix * glm::vec4(localPosition, 1.0f)) : localPosition;
  w.rotation = up ? up->rotation * localRotation : localRotation;
  w.fromPosition = localPosition;
  w.fromRotation = localRotation;
  w.fromScale = localScale;
  w.fromParentVersion = parentVersion;
  w.version = lastWorldVersion.fetch_add(1, std::memory_order_relaxed) + 1;
  return w;
}

glm::mat4 Transform::localToWorld() const { return world().matrix; }

Vec3 Transform::position() const { return world().position; }

void Transform::SetPosition(const Vec3& world) {
  if (!parent_) {
    localPosition = world;
    return;
  }
  // With an unrotated parent at x = 10 and scale 2, world x = 14 becomes local x = 2.
  localPosition = Vec3(glm::inverse(parent_->localToWorld()) * glm::vec4(world, 1.0f));
}

Quat Transform::rotation() const { return world().rotation; }

void Transform::SetRotation(const Quat& world) {
  localRotation = parent_ ? glm::inverse(parent_->rotation()) * world : world;
}

Transform& Component::transform() const { return owner_->transform(); }
Scene& Component::scene() const { return owner_->scene(); }
Engine& Component::engine() const { return owner_->scene().engine(); }
bool Component::isActiveAndEnabled() const { return enabled && owner_->activeInHierarchy(); }

void Behaviour::StartRoutine(Routine routine) {
  if (!gameObject().activeInHierarchy()) return;
  routines_.Start(std::move(routine), engine().time());
  // The first step has already run inside Start, so a throw there is counted now.
  engine().CountFailures(routines_.TakeFailures());
}

void Behaviour::OnAdded() { scene().AddBehaviour(this); }
void Behaviour::OnRemoved() {
  routines_.StopAll();
  scene().RemoveBehaviour(this);
}
void Behaviour::OnActiveChanged(bool active) {
  if (!active) routines_.StopAll();
}

GameObject::GameObject(Scene& scene, std::string name) : scene_(scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::RefreshActiveInHierarchy() {
  // An object waiting to be destroyed takes its children with it.
  const Transform* parent = transform_.parent();
  const bool now = activeSelf_ && !destroyed_ && (!parent || parent->gameObject().activeInHierarchy_);
  // Children depend on this object only through this flag, so an unchanged flag ends the walk.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  for (Transform* child : transform_.children_) child->gameObject().RefreshActiveInHierarchy();
}

void GameObject::SetActive(bool active) {
  if (active == activeSelf_) return;
  const bool wasActive = activeInHierarchy();
  activeSelf_ = active;
  RefreshActiveInHierarchy();
  const bool isActive = activeInHierarchy();
  // Switching on an object under an inactive parent changes only activeSelf_, so nobody is
  // notified.
  if (wasActive != isActive) NotifyActive(isActive);
}

void GameObject::NotifyActive(bool active) {
  // Indexed because a hook may add components, and growth of the vector would invalidate
  // iterators.
  for (size_t i = 0; i < components_.size(); ++i) components_[i]->OnActiveChanged(active);
  for (size_t i = 0; i < transform_.childCount(); ++i) {
    GameObject& child = transform_.GetChild(i).gameObject();
    // A child switched off by itself was inactive before and still is.
    if (child.activeSelf_) child.NotifyActive(active);
  }
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  // Set before OnAdded, which reaches the scene through the owner.
  c->owner_ = this;
  c->serial_ = scene_.NextComponentSerial();
  Component* raw = c.get();
  components_.push_back(std::move(c));
  raw->OnAdded();
}

void GameObject::RemoveComponents() {
  // Every hook runs before any component is destroyed, so OnRemoved can still use its siblings.
  for (auto& c : components_) c->OnRemoved();
  components_.clear();
}

}  // namespace tg
