/*
 * Keeps the objects of a scene and the lists drawn from them, and swaps one scene for the next.
 * Destroy only marks an object and queues it; DestroyPending later takes it apart, so pointers
 * held during a frame stay good until then. Root and component lists are sorted by serial number,
 * which both gives creation order and allows binary search. SceneManager likewise holds a
 * requested name until ApplyPendingLoad builds it.
 */
#include "platform/core/scene.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/engine.h"

namespace tg {

Scene::Scene(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {}

Scene::~Scene() {
  // Set first: the unregistering calls made while components are removed then return at once.
  tearingDown_ = true;
  // Every routine ends before any object goes, so no routine outlives what it refers to.
  for (Behaviour* b : behaviours_)
    if (b) b->StopAllRoutines();
  // Components go, newest object first, while every object still exists; the objects are freed
  // only afterwards.
  for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) (*it)->RemoveComponents();
  objects_.clear();
}

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  GameObject& obj = *objects_.back();
  // Serials only rise, so appending to roots_ keeps the order that SetRoot's binary search needs.
  obj.serial_ = ++created_;
  roots_.push_back(&obj);
  if (parent) obj.transform().SetParent(&parent->transform());
  return obj;
}

// Safe to repeat: listing a listed object or unlisting an absent one changes nothing. With roots
// of serials 1, 4 and 7, an object of serial 5 goes in before 7.
void Scene::SetRoot(GameObject& object, bool root) {
  auto at = std::lower_bound(roots_.begin(), roots_.end(), object.serial_,
                             [](const GameObject* o, uint64_t serial) { return o->serial_ < serial; });
  const bool listed = at != roots_.end() && *at == &object;
  if (root && !listed) roots_.insert(at, &object);
  if (!root && listed) roots_.erase(at);
}

GameObject* Scene::Find(std::string_view path) const {
  if (path.find('/') == std::string_view::npos) {
    // Like a path lookup, a name lookup skips objects under one that waits to be destroyed.
    auto doomed = [](const GameObject& o) {
      for (const Transform* t = &o.transform(); t; t = t->parent())
        if (t->gameObject().destroyed_) return true;
      return false;
    };
    for (const auto& o : objects_)
      if (o->name() == path && !doomed(*o)) return o.get();
    return nullptr;
  }
  const size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  GameObject* node = nullptr;
  // The first live root of that name is taken for good: if it lacks the rest of the path, a later
  // root of the same name is not tried.
  for (GameObject* o : roots_)
    if (o->name() == head && !o->destroyed_) {
      node = o;
      break;
    }
  path.remove_prefix(slash + 1);
  // For "A/B/C" the head is "A" and the loop takes "B", then "C". A missing part makes node null
  // and ends the walk; a trailing slash leaves an empty path, so "A/" gives A itself.
  while (node && !path.empty()) {
    const size_t s = path.find('/');
    std::string_view part = path.substr(0, s);
    GameObject* next = nullptr;
    for (size_t i = 0; i < node->transform().childCount(); ++i) {
      GameObject& c = node->transform().GetChild(i).gameObject();
      if (c.name() == part && !c.destroyed_) {
        next = &c;
        break;
      }
    }
    node = next;
    path = s == std::string_view::npos ? std::string_view{} : path.substr(s + 1);
  }
  return node;
}

void Scene::Destroy(GameObject& object) {
  // A second call must not queue the object again, as DestroyNow frees it.
  if (object.destroyed_) return;
  // Marked first, so that what the notification sets off already sees the object as inactive.
  const bool wasActive = object.activeInHierarchy();
  object.destroyed_ = true;
  object.RefreshActiveInHierarchy();
  if (wasActive) object.NotifyActive(false);
  pendingDestroy_.push_back(&object);
}

void Scene::SetListed(std::type_index type, Component* c, bool listed) {
  // Nothing to keep while the scene goes; sparing the work keeps a large teardown linear.
  if (tearingDown_) return;
  std::vector<Component*>& v = listed_[type];
  // Searching by serial puts a component that is listed again back in its old place, not at the
  // end.
  auto at = std::lower_bound(v.begin(), v.end(), c->serial_,
                             [](const Component* o, uint64_t serial) { return o->serial_ < serial; });
  const bool present = at != v.end() && *at == c;
  if (listed && !present) v.insert(at, c);
  if (!listed && present) v.erase(at);
}

// A type not listed yet gives the shared empty list, which never fills: ask again rather than keep
// the reference.
const std::vector<Component*>& Scene::Listed(std::type_index type) const {
  static const std::vector<Component*> kNone;
  auto it = listed_.find(type);
  return it == listed_.end() ? kNone : it->second;
}

void Scene::RemoveBehaviour(Behaviour* b) {
  if (tearingDown_) return;  // the list goes with the scene
  // Null the entry: the frame loop may be iterating the list; it is compacted between frames.
  auto it = std::find(behaviours_.begin(), behaviours_.end(), b);
  if (it != behaviours_.end()) *it = nullptr;
}

void Scene::DestroyPending() {
  // Runs until the queue is empty, so objects queued by a removal go in the same call.
  while (!pendingDestroy_.empty()) {
    GameObject* o = pendingDestroy_.back();
    pendingDestroy_.pop_back();
    DestroyNow(o);
  }
  std::erase(behaviours_, nullptr);
}

// Takes the children first. Each call detaches its object from the parent, which is what moves the
// loop on to the next child 0.
void Scene::DestroyNow(GameObject* object) {
  while (object->transform().childCount() > 0) DestroyNow(&object->transform().GetChild(0).gameObject());
  object->RemoveComponents();
  if (Transform* p = object->transform().parent()) p->RemoveChild(&object->transform());
  SetRoot(*object, false);
  // A child may have been queued in its own right; its entry must go before the object is freed.
  std::erase(pendingDestroy_, object);
  auto it = std::find_if(objects_.begin(), objects_.end(), [&](const auto& u) { return u.get() == object; });
  if (it != objects_.end()) objects_.erase(it);
}

// Registering a name again replaces its builder.
void SceneManager::Register(std::string name, Builder builder) { builders_[std::move(name)] = std::move(builder); }

bool SceneManager::Has(std::string_view name) const { return builders_.find(name) != builders_.end(); }

void SceneManager::Load(std::string_view name) {
  if (!Has(name)) throw std::invalid_argument("unknown scene: " + std::string(name));
  // The last request before the load is applied wins.
  pending_ = std::string(name);
}

void SceneManager::ApplyPendingLoad(Engine& engine) {
  if (pending_.empty()) return;
  // Taken out before building, so a Load made by the builder stays pending for the next call.
  const std::string name = std::move(pending_);
  pending_.clear();
  // The old scene is gone before the new one is constructed.
  current_.reset();
  current_ = std::make_unique<Scene>(engine, name);
  builders_.find(name)->second(*current_);
  ++loads_;
}

void SceneManager::Unload() {
  pending_.clear();
  current_.reset();
}

}  // namespace tg
