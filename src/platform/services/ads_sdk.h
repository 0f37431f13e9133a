#pragma once
#include <functional>

namespace tg {

// The mobile ads SDK as the game sees it. Events reach the game on the main thread.
class AdsSdk {
 public:
  virtual ~AdsSdk() = default;
  // Starts the SDK; the callback runs on the main thread once it is ready.
  virtual void Initialize(std::function<void()> onComplete) = 0;
};

}  // namespace tg
