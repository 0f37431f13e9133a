#pragma once
// How both crowd backends (Detour natively, the page's navigation module in the browser) set up
// their crowd and its agents, so a crowd walks the same way in either.
#include <cmath>

namespace tg::crowd_settings {

// Radius the crowd's neighbour grid and placement searches are sized for; larger agents still work.
inline constexpr float kMaxAgentRadius = 0.5f;
// The proximity grid names agents with 16-bit ids, four grid items per agent.
inline constexpr int kMaxCapacity = 16000;
// Settling at a destination, a crowd agent creeps ever slower and never quite stops.
inline constexpr float kStillSpeed = 0.01f;
// Keeps followers apart by about a body width more than their radii; higher makes them jostle
// in narrow streets.
inline constexpr float kSeparationWeight = 4.0f;
// Neighbours and walls within five radii are looked at (about 2 m for a pedestrian); the visible
// way is straightened over thirty.
inline constexpr float kQueryRangeRadii = 5.0f;
inline constexpr float kPathOptimizationRadii = 30.0f;
// An agent's size when its own is unusable.
inline constexpr float kDefaultRadius = 0.4f;
inline constexpr float kDefaultHeight = 1.8f;

// Adaptive sampling, 5 directions by 2 rings refined twice: Detour's "medium" quality, the coarsest
// at which trailing agents keep up with the avatar.
struct Avoidance {
  float velBias, weightDesVel, weightCurVel, weightSide, weightToi, horizTime;
  unsigned char gridSize, adaptiveDivs, adaptiveRings, adaptiveDepth;
};
inline constexpr Avoidance kAvoidance{0.5f, 2.0f, 0.75f, 0.75f, 2.5f, 2.5f, 33, 5, 2, 2};

// The native crowd: a newly loaded scene's agents all join in its first phase; their first ways
// are searched this many a phase, in the order they come, the rest standing a few frames longer.
inline constexpr int kFirstWaysPerStep = 8;
// Searches for a new way: enough nodes to cross the city.
inline constexpr int kSearchNodes = 4096;
// One less than the corridor Detour gives every agent (256 polygons): a longer way is walked in
// parts, the crowd searching on as its end comes near.
inline constexpr int kMaxPathPolys = 255;
// A destination that drifts this far from where its way was searched gets a fresh search: sliding
// the end of a corridor along keeps it walkable, not shortest.
inline constexpr float kRetargetDrift = 4.0f;
// Beyond this drift of the destination the rest of the way past the steering corners is measured
// again.
inline constexpr float kTailRefresh = 1.0f;
// Turning points of the rest of a way beyond the corners the crowd steers by.
inline constexpr int kMaxTailCorners = 256;

inline float NonNegative(float v) { return v > 0.0f ? v : 0.0f; }  // NaN too
inline float Positive(float v, float fallback) { return v > 0.0f && std::isfinite(v) ? v : fallback; }

}  // namespace tg::crowd_settings
