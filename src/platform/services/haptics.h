#pragma once
// Haptic feedback. The game asks for one kind only: the short "success" pattern.
namespace tg {

class Haptics {
 public:
  virtual ~Haptics() = default;
  virtual void PlaySuccess() = 0;
};

// Counts the haptics asked for (tests, headless runs).
class CountingHaptics final : public Haptics {
 public:
  void PlaySuccess() override { ++successes_; }
  int successes() const { return successes_; }

 private:
  int successes_ = 0;
};

}  // namespace tg
