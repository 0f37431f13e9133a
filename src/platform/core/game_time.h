#pragma once
#include <cstdint>

namespace tg {

// Game time, sampled once per frame. It stands still while the engine is paused (a full-screen ad):
// time keeps its value and deltaTime is 0. Real time always goes on.
struct GameTime {
  double time = 0.0;           // seconds of game time at the start of this frame
  float deltaTime = 0.0f;      // seconds of game time since the previous frame
  uint64_t frameCount = 0;     // frames run so far, this one included
  double realTime = 0.0;       // seconds of frames run, paused ones included
  float realDeltaTime = 0.0f;  // this frame's length, paused or not
};

}  // namespace tg
