#pragma once
// Objects, transforms, components and behaviours.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/core/math.h"
#include "platform/core/routine.h"

namespace tg {

class Scene;
class Engine;
class GameObject;
class Collider;    // physics
struct Collision;  // physics

// Position, rotation and scale relative to the parent; children kept in order, addressed by index.
// The local values are plain fields that code writes directly, so the world pose is cached together
// with the local values (and the parent's pose version) it came from, and recomputed on a mismatch.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  Vec3 localPosition{0.0f};
  Quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 localScale{1.0f};

  GameObject& gameObject() const { return owner_; }
  Transform* parent() const { return parent_; }
  // Keeps the local values; the child goes to the end of the new parent's children.
  void SetParent(Transform* parent);
  size_t childCount() const { return children_.size(); }
  Transform& GetChild(size_t index) const { return *children_.at(index); }

  glm::mat4 localToWorld() const;
  Vec3 position() const;
  void SetPosition(const Vec3& world);
  Quat rotation() const;
  void SetRotation(const Quat& world);
  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  // Changes whenever the world pose does (any local value here or up the chain, or the parent);
  // never 0 and never shared by two poses, so an engine system can tell what moved since it looked.
  uint64_t worldVersion() const { return world().version; }

 private:
  friend class Scene;
  friend class GameObject;
  void RemoveChild(Transform* child);

  struct World {
    glm::mat4 matrix{1.0f};
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    uint64_t version = 0;  // 0: not computed yet
    // What it was computed from.
    Vec3 fromPosition{0.0f};
    Quat fromRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 fromScale{1.0f};
    uint64_t fromParentVersion = 0;
  };
  const World& world() const;

  GameObject& owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  mutable World world_;
};

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  Scene& scene() const;
  Engine& engine() const;
  // Active in hierarchy and enabled.
  bool isActiveAndEnabled() const;

  bool enabled = true;

 protected:
  // Called once the component belongs to its object (register with engine systems here).
  virtual void OnAdded() {}
  // Called before the component is destroyed with its object or its scene.
  virtual void OnRemoved() {}
  // The object became active or inactive in the hierarchy.
  virtual void OnActiveChanged(bool /*active*/) {}

 private:
  friend class GameObject;
  friend class Scene;
  GameObject* owner_ = nullptr;
  uint64_t serial_ = 0;  // order of adding in the scene
};

// Game logic attached to an object. Inactive objects get no hooks.
class Behaviour : public Component {
 public:
  // Once, before the first Update, in the first frame the object is active.
  virtual void Start() {}
  virtual void Update() {}
  // After every behaviour's Update of the frame: for things that follow movers (a camera, an agent
  // trailing the avatar), so they see where the movers are this frame whatever the order of adding.
  virtual void LateUpdate() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnCollisionEnter(Collision& /*collision*/) {}
  virtual void OnCollisionExit(Collision& /*collision*/) {}

  // Runs the routine at once up to its first wait. Does nothing while the object is inactive.
  void StartRoutine(Routine routine);
  void StopAllRoutines() { routines_.StopAll(); }
  size_t runningRoutines() const { return routines_.running(); }

  bool started() const { return started_; }

 protected:
  void OnAdded() override;
  void OnRemoved() override;
  void OnActiveChanged(bool active) override;

 private:
  friend class Engine;
  bool started_ = false;
  RoutineSet routines_;
};

class GameObject {
 public:
  GameObject(Scene& scene, std::string name);
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  const std::string& name() const { return name_; }
  std::string tag = "Untagged";
  int layer = 0;
  static constexpr int kIgnoreRaycastLayer = 2;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return scene_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool CompareTag(std::string_view t) const { return tag == t; }

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    Attach(std::move(c));
    return ref;
  }
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Scene;
  friend class Transform;
  void Attach(std::unique_ptr<Component> c);
  void NotifyActive(bool active);  // this object and its active children changed activity
  // Recomputes the cached flag here and below; every flag is right before anyone is notified.
  void RefreshActiveInHierarchy();
  void RemoveComponents();

  Scene& scene_;
  std::string name_;
  Transform transform_;
  bool activeSelf_ = true;
  bool destroyed_ = false;
  bool activeInHierarchy_ = true;  // active here and up the chain, and not waiting to be destroyed
  uint64_t serial_ = 0;            // order of creation in the scene
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace tg
