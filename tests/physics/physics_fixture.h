#pragma once
// A headless engine with a physics world and an empty test scene, plus a behaviour that records the
// physics hooks it hears.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/physics/physics.h"

namespace tg::physics_test {

inline constexpr float kDt = 1.0f / 60.0f;

// One hook call: what it was and which object was on the other side.
struct Heard {
  std::string hook;  // "TriggerEnter", "TriggerExit", "CollisionEnter", "CollisionExit"
  std::string other;
  bool operator==(const Heard&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Heard& h) { return os << h.hook << "(" << h.other << ")"; }

class Recorder : public Behaviour {
 public:
  std::vector<Heard> heard;
  std::vector<std::string> otherTags;
  std::vector<const Collider*> otherColliders;
  // Outlives the recorder: every hook heard, with the listener's name.
  std::vector<std::pair<std::string, Heard>>* journal = nullptr;
  // Runs after the hook is recorded; tests put their mischief here.
  std::function<void(const std::string& hook, Collider& other)> react;

  void OnTriggerEnter(Collider& other) override { Note("TriggerEnter", other); }
  void OnTriggerExit(Collider& other) override { Note("TriggerExit", other); }
  void OnCollisionEnter(Collision& c) override {
    EXPECT_EQ(&c.gameObject, &c.collider.gameObject());
    Note("CollisionEnter", c.collider);
  }
  void OnCollisionExit(Collision& c) override {
    EXPECT_EQ(&c.gameObject, &c.collider.gameObject());
    Note("CollisionExit", c.collider);
  }

 private:
  void Note(const std::string& hook, Collider& other) {
    heard.push_back({hook, other.gameObject().name()});
    if (journal) journal->emplace_back(gameObject().name(), heard.back());
    otherTags.push_back(other.tag());
    otherColliders.push_back(&other);
    if (react) react(hook, other);
  }
};

struct Body {
  bool trigger = false;
  bool rigidbody = false;
};

class PhysicsFixture : public ::testing::Test {
 public:
  static constexpr const char* kScene = "PhysicsTest";

  PhysicsFixture() {
    engine.scenes().Register(kScene, [this](Scene& s) {
      if (build) build(s);
    });
    engine.scenes().Load(kScene);
    engine.RunFrame(kDt);  // the load happens at the end of the frame
  }

  Scene& scene() { return *engine.scene(); }
  void Step(int frames = 1) { engine.RunFrames(frames, kDt); }

  GameObject& Object(const std::string& name, const Vec3& position, Body body = {}) {
    GameObject& o = scene().CreateObject(name);
    o.transform().localPosition = position;
    if (body.rigidbody) o.AddComponent<Rigidbody>();
    o.AddComponent<Recorder>().journal = &journal;
    return o;
  }
  BoxCollider& Box(const std::string& name, const Vec3& position, Body body = {}, const Vec3& size = Vec3(1.0f)) {
    GameObject& o = Object(name, position, body);
    auto& c = o.AddComponent<BoxCollider>();
    c.size = size;
    c.isTrigger = body.trigger;
    return c;
  }
  SphereCollider& Sphere(const std::string& name, const Vec3& position, Body body = {}, float radius = 0.5f) {
    GameObject& o = Object(name, position, body);
    auto& c = o.AddComponent<SphereCollider>();
    c.radius = radius;
    c.isTrigger = body.trigger;
    return c;
  }

  size_t JournalCount(const std::string& listener) const {
    size_t n = 0;
    for (const auto& [who, h] : journal) n += who == listener;
    return n;
  }
  void DeactivateAll() {
    for (const auto& o : scene().objects()) o->SetActive(false);
  }

  static Recorder& Rec(const Component& c) { return *c.gameObject().GetComponent<Recorder>(); }
  static std::vector<Heard>& HeardBy(const Component& c) { return Rec(c).heard; }

  Engine engine{Services{}};
  PhysicsWorld world{engine};
  std::function<void(Scene&)> build;
  std::vector<std::pair<std::string, Heard>> journal;
};

}  // namespace tg::physics_test
