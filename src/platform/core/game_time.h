#pragma once
#include <cstdint>

namespace tg {

// Game time, sampled once per frame.
struct GameTime {
  double time = 0.0;        // seconds of game time at the start of this frame
  float deltaTime = 0.0f;   // seconds since the previous frame
  uint64_t frameCount = 0;  // frames run so far, this one included
};

}  // namespace tg
