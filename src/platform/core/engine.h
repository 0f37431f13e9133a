#pragma once
// The frame loop. One frame, in this order:
//   1. input and outside events  (input systems, posted tasks, HTTP progress)
//   2. Start of behaviours not yet started, then Update of active behaviours, then their
//      LateUpdate (things that follow movers), each pass in the order the components were added
//   3. routine steps
//   4. clips and animators
//   5. navigation agents
//   6. physics events
//   7. camera and render        (audio listening state, then render systems)
//   8. deferred destruction and scene load
//   9. storage flush
// The same loop runs headless (fixed frame time) and in a window.
#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/game_time.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"

namespace tg {

class PrefsStorage;
class HttpClient;
class Browser;
class AdsSdk;
class AudioBackend;
class Haptics;

// The outside world. Not owned; each may be null where a run needs none.
struct Services {
  PrefsStorage* prefs = nullptr;  // the game's stored progress; without it, reading progress throws
  HttpClient* http = nullptr;
  Browser* browser = nullptr;
  AdsSdk* ads = nullptr;
  AudioBackend* audio = nullptr;
  Haptics* haptics = nullptr;
};

enum class FramePhase { Input, Navigation, Physics, Render, Count };

class Engine {
 public:
  explicit Engine(Services services, uint64_t seed = 1);
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine();

  const GameTime& time() const { return time_; }
  // The frame that answers input arriving now: this one inside a frame, the next one between frames
  // (a script's press). Input with the same answering frame saw the same screen.
  uint64_t inputFrame() const { return inFrame_ ? time_.frameCount : time_.frameCount + 1; }
  Random& random() { return random_; }
  SceneManager& scenes() { return scenes_; }
  Scene* scene() const { return scenes_.current(); }
  const Services& services() const { return services_; }
  // The preference store of the engine alive on this thread (the latest made, while several are):
  // what the game's stored progress reads and writes. Throws NoPrefsStore when no engine is alive
  // or it has no store, since progress read from nowhere would be lost.
  static PrefsStorage& currentPrefs();

  void AddSystem(FramePhase phase, std::function<void(Engine&)> system);
  // Engine modules (physics, navigation, ...) that game code reaches through the engine. Not owned.
  template <class T>
  void SetModule(T* module) {
    modules_[typeid(T)] = module;
  }
  template <class T>
  T* module() const {
    auto it = modules_.find(typeid(T));
    return it == modules_.end() ? nullptr : static_cast<T*>(it->second);
  }
  // While paused, game time stands still (routines, clips, animators and every behaviour that moves by
  // deltaTime wait) and the sound is paused; frames, input and real time go on. For full-screen ads.
  void SetPaused(bool paused);
  bool paused() const { return paused_; }
  // Thread-safe: runs the task on the main thread at the start of the next frame.
  void Post(std::function<void()> task);

  void RunFrame(float dt);
  void RunFrames(int frames, float dt);
  // Runs frames until done() holds after a frame; the frames run, or -1 if maxFrames passed first.
  int RunUntil(const std::function<bool()>& done, float dt, int maxFrames);
  // Ends the scene and makes stored progress durable. Called from inside a frame (a behaviour
  // quitting the game), it takes effect at the end of that frame, so nothing running is freed.
  void Shutdown();
  bool hasShutDown() const { return shutDown_; }

  // Runs fn; an exception ends only fn, is counted and kept for diagnostics, never reaches the loop.
  void Guard(const std::function<void()>& fn);
  // Counts (and keeps the last of) exceptions that ended routines, as Guard does for its calls.
  void CountFailures(const std::vector<std::exception_ptr>& failures);
  uint64_t failures() const { return failures_; }
  const std::string& lastFailure() const { return lastFailure_; }

 private:
  void RunSystems(FramePhase phase);
  void RunBehaviours();
  void RunPosted();

  Services services_;
  GameTime time_;
  Random random_;
  SceneManager scenes_;
  std::array<std::vector<std::function<void(Engine&)>>, static_cast<size_t>(FramePhase::Count)> systems_;
  std::unordered_map<std::type_index, void*> modules_;
  uint64_t failures_ = 0;
  std::string lastFailure_;
  std::mutex postedMutex_;
  std::vector<std::function<void()>> posted_;
  bool paused_ = false;
  bool inFrame_ = false;
  bool shutdownPending_ = false;
  bool shutDown_ = false;
  Engine* outer_ = nullptr;  // the engine alive on this thread before this one
};

}  // namespace tg
