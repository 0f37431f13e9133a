#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/game_object.h"

namespace tg {

// The objects of one loaded scene. Destroying the scene ends every routine, then every object.
class Scene {
 public:
  Scene(Engine& engine, std::string name);
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  const std::string& name() const { return name_; }
  Engine& engine() const { return engine_; }

  GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
  // "A/B/C": a path of names from a root object. A single name is looked up anywhere, first created first.
  GameObject* Find(std::string_view path) const;
  // Removed at the end of the frame, with its children.
  void Destroy(GameObject& object);
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  // Objects without a parent, first created first. Kept up to date as objects are created,
  // reparented and destroyed: copy it to walk it while doing any of these.
  const std::vector<GameObject*>& roots() const { return roots_; }

  // Components that an engine system steps (clip players, colliders, agents, ...) register by type.
  template <class T>
  void Register(T* c) {
    registry_[typeid(T)].push_back(c);
  }
  template <class T>
  void Unregister(T* c) {
    // The lists go with the scene: erasing each entry would make a large teardown quadratic.
    if (tearingDown_) return;
    auto& v = registry_[typeid(T)];
    std::erase(v, static_cast<Component*>(c));
  }
  // Walks nothing once the scene has begun to go: its lists then hold components already removed.
  template <class T, class F>
  void ForEach(F&& f) {
    if (tearingDown_) return;
    auto it = registry_.find(typeid(T));
    if (it == registry_.end()) return;
    // Index loop: a step may register more components.
    for (size_t i = 0; i < it->second.size(); ++i) f(*static_cast<T*>(it->second[i]));
  }

  // Components of type T that are active in the hierarchy, in the order they were added, for a system
  // that should walk only those (the renderer). A component keeps its own entry from its OnAdded,
  // OnActiveChanged and OnRemoved hooks; listing twice or unlisting what is not listed changes nothing.
  // The list goes with the scene.
  template <class T>
  void SetListedActive(T* c, bool listed) {
    SetListed(typeid(T), c, listed);
  }
  template <class T>
  const std::vector<Component*>& listedActive() const {
    return Listed(typeid(T));
  }

  // Engine side.
  std::vector<Behaviour*>& behaviours() { return behaviours_; }
  void AddBehaviour(Behaviour* b) { behaviours_.push_back(b); }
  void RemoveBehaviour(Behaviour* b);
  void DestroyPending();

 private:
  friend class Transform;
  void DestroyNow(GameObject* object);
  void SetRoot(GameObject& object, bool root);
  friend class GameObject;
  uint64_t NextComponentSerial() { return ++componentsAdded_; }
  void SetListed(std::type_index type, Component* c, bool listed);
  const std::vector<Component*>& Listed(std::type_index type) const;

  Engine& engine_;
  std::string name_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> roots_;  // in creation order
  uint64_t created_ = 0;
  std::vector<Behaviour*> behaviours_;
  std::vector<GameObject*> pendingDestroy_;
  std::unordered_map<std::type_index, std::vector<Component*>> registry_;
  uint64_t componentsAdded_ = 0;
  std::unordered_map<std::type_index, std::vector<Component*>> listed_;  // each in serial order
  bool tearingDown_ = false;
};

// Scenes by name, each built in code by its builder. Loading is deferred to the end of the frame.
class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;

  void Register(std::string name, Builder builder);
  bool Has(std::string_view name) const;
  // Throws std::invalid_argument for a name that was never registered.
  void Load(std::string_view name);
  Scene* current() const { return current_.get(); }
  bool loadPending() const { return !pending_.empty(); }
  int loadsDone() const { return loads_; }

  // Engine side: destroys the current scene and builds the pending one.
  void ApplyPendingLoad(Engine& engine);
  void Unload();

 private:
  std::map<std::string, Builder, std::less<>> builders_;
  std::string pending_;
  std::unique_ptr<Scene> current_;
  int loads_ = 0;
};

}  // namespace tg
