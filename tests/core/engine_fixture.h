#pragma once
// A headless engine with a small registered scene, stepped frame by frame with a fixed frame time.
//
//   Root (Probe)
//     Child (Probe)
//   Other (Probe)
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/engine.h"

namespace tg::test {

// Counts Start and Update and remembers the frames they ran in; hooks let a test act from inside a frame.
class Probe : public Behaviour {
 public:
  ~Probe() override { ++destroyed; }
  void Start() override;
  void Update() override;
  void LateUpdate() override;

  std::function<void(Probe&)> onStart;
  std::function<void(Probe&)> onUpdate;
  std::function<void(Probe&)> onLateUpdate;
  int starts = 0;
  int updates = 0;
  std::vector<uint64_t> updateFrames;
  uint64_t startFrame = 0;
  bool updatedBeforeStart = false;

  static inline int destroyed = 0;
};

// Keeps a count of live instances: a routine's locals are released exactly when this drops.
class Sentinel {
 public:
  explicit Sentinel(int& live) : live_(live) { ++live_; }
  Sentinel(const Sentinel&) = delete;
  Sentinel& operator=(const Sentinel&) = delete;
  ~Sentinel() { --live_; }

 private:
  int& live_;
};

// What happened, and in which frame.
class Trace {
 public:
  explicit Trace(const Engine& engine) : engine_(engine) {}
  void Mark(std::string what) { marks_.push_back({std::move(what), engine_.time().frameCount, engine_.time().time}); }
  // Frame of the first mark with this name; 0 when there is none.
  uint64_t FrameOf(std::string_view what) const;
  double TimeOf(std::string_view what) const;
  int Count(std::string_view what) const;
  std::vector<std::string> Names() const;
  void Clear() { marks_.clear(); }

 private:
  struct Entry {
    std::string what;
    uint64_t frame;
    double time;
  };
  const Engine& engine_;
  std::vector<Entry> marks_;
};

class EngineFixture : public ::testing::Test {
 protected:
  static constexpr const char* kSceneName = "Fixture";
  static constexpr float kDt = 0.1f;

  explicit EngineFixture(Services services = {});

  Scene& scene() { return *engine.scene(); }
  // The object at this path; fails the test when there is none.
  GameObject& Obj(std::string_view path);
  Probe& ProbeOf(std::string_view path);
  void Frames(int n, float dt = kDt) { engine.RunFrames(n, dt); }
  uint64_t frame() const { return engine.time().frameCount; }

  // Builds of the fixture scene in this process: state outside a scene survives its reloads.
  static inline int builds = 0;

  // Live counts for Sentinels; declared before the engine so that they outlive its scene.
  int live = 0;
  int otherLive = 0;
  Engine engine;
  Trace trace{engine};
};

}  // namespace tg::test
