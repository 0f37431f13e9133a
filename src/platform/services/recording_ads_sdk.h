#pragma once
// The ads SDK test double: initialization completes only when the test says so.
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "platform/services/ads_sdk.h"

namespace tg {

class RecordingAdsSdk final : public AdsSdk {
 public:
  void Initialize(std::function<void()> onComplete) override {
    ++initializeCalls_;
    if (onComplete) callbacks_.push_back(std::move(onComplete));
  }

  // Runs every callback given so far, once each. A callback may call Initialize again; that one
  // waits for the next CompleteInitialization.
  void CompleteInitialization() {
    std::vector<std::function<void()>> callbacks = std::move(callbacks_);
    callbacks_.clear();
    for (auto& callback : callbacks) callback();
  }

  int initializeCalls() const { return initializeCalls_; }
  // Callbacks waiting for CompleteInitialization.
  size_t waiting() const { return callbacks_.size(); }

 private:
  int initializeCalls_ = 0;
  std::vector<std::function<void()>> callbacks_;
};

}  // namespace tg
