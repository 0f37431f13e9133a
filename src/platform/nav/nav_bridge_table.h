#pragma once
// What the browser's navigation (nav_bridge.js, over the page's navigation module) and the C++
// beside it (nav_mesh_web.cpp, nav_crowd_web.cpp) agree on: Detour's and Recast's values the bridge
// uses, the sizes it works with, and where each value sits in the arrays that cross between them.
// The C++ hands this table to the bridge, which takes every value from it: the script has no
// number of its own. The bridge refuses a table of another version or size (a handshake at each
// mesh build and crowd creation). Natively every Detour value is checked against Detour's own
// headers (nav_bridge_table_check.cpp).

namespace tg::nav_bridge {
// The tables stay laid out by hand, a line per group of fields.
// clang-format off

// Raised whenever an entry is added, removed or changes meaning; the bridge knows the one it was
// written for.
inline constexpr int kTableVersion = 1;

// One agent of a crowd step, C++ to the bridge. kInWhat: bit 1 a new destination, bit 2 a set
// velocity for this frame.
enum StepIn : int {
  kInIndex, kInWhat, kInDestX, kInDestY, kInDestZ, kInVelX, kInVelY, kInVelZ, kInSpeed, kInAcceleration, kInHeight,
  kInFields
};
inline constexpr int kWhatDestination = 1, kWhatVelocity = 2;

// One crowd index after a step, the bridge to C++. kOutRemaining is -1 while there is no way.
enum StepOut : int { kOutX, kOutY, kOutZ, kOutVelX, kOutVelY, kOutVelZ, kOutRemaining, kOutActive, kOutFields };

// An agent joining a crowd.
enum AddIn : int {
  kAddX, kAddY, kAddZ, kAddRadius, kAddHeight, kAddAcceleration, kAddSpeed, kAddQueryRange, kAddOptimizationRange,
  kAddSeparation, kAddFlags, kAddFields
};

// The crowd's obstacle avoidance, in dtObstacleAvoidanceParams' order.
enum Avoid : int {
  kAvoidVelBias, kAvoidWeightDesVel, kAvoidWeightCurVel, kAvoidWeightSide, kAvoidWeightToi, kAvoidHorizTime,
  kAvoidGridSize, kAvoidAdaptiveDivs, kAvoidAdaptiveRings, kAvoidAdaptiveDepth, kAvoidFields
};

// How a crowd searches and slides its ways.
enum Ways : int { kWaysSearchNodes, kWaysMaxPathPolys, kWaysRetargetDrift, kWaysTailRefresh, kWaysTailCorners, kWaysFields };

// The build's settings as Recast's units.
enum Build : int {
  kBuildCs, kBuildCh, kBuildWalkableHeight, kBuildWalkableClimb, kBuildWalkableRadius, kBuildMaxEdgeLen,
  kBuildMaxSimplificationError, kBuildMinRegionArea, kBuildMergeRegionArea, kBuildVertsPerPoly, kBuildTileSize,
  kBuildBorderSize, kBuildDetailSampleDist, kBuildDetailSampleMaxError, kBuildAgentHeight, kBuildAgentRadius,
  kBuildAgentMaxClimb, kBuildFloorDrop, kBuildFields
};
// The build's tile grid; then what the build reports.
enum Grid : int { kGridTilesX, kGridTilesZ, kGridMaxTiles, kGridMaxPolys, kGridFields };
enum BuildInfo : int { kInfoTiles, kInfoPolygons, kInfoFields };

// A nearest-point query: the box, then the point measured from; the answer's point and polygon.
enum NearestIn : int { kNearCenterX, kNearCenterY, kNearCenterZ, kNearExtentX, kNearExtentY, kNearExtentZ,
                       kNearProbeX, kNearProbeY, kNearProbeZ, kNearInFields };
enum NearestOut : int { kNearX, kNearY, kNearZ, kNearRef, kNearOutFields };

// Detour's and Recast's values (checked natively against their headers).
inline constexpr unsigned kFailure = 1u << 31;  // DT_FAILURE
inline constexpr int kAnticipateTurns = 1, kObstacleAvoidance = 2, kSeparation = 4, kOptimizeVis = 8,
                     kOptimizeTopo = 16;  // DT_CROWD_*
inline constexpr int kUpdateFlags = kAnticipateTurns | kObstacleAvoidance | kSeparation | kOptimizeVis | kOptimizeTopo;
// Steering without the look at others: an agent held or driven by a set velocity.
inline constexpr int kHeldFlags = kUpdateFlags & ~(kObstacleAvoidance | kSeparation);
inline constexpr int kStraightPathEnd = 2;   // DT_STRAIGHTPATH_END
inline constexpr int kTargetValid = 2;       // DT_CROWDAGENT_TARGET_VALID
inline constexpr int kAgentInvalid = 0;      // DT_CROWDAGENT_STATE_INVALID
inline constexpr int kPathQueueInvalid = 0;  // DT_PATHQ_INVALID
inline constexpr int kTileFreeData = 1;      // DT_TILE_FREE_DATA
inline constexpr int kAgentCorners = 4;      // DT_CROWDAGENT_MAX_CORNERS
inline constexpr int kWalkableArea = 63;     // RC_WALKABLE_AREA
inline constexpr int kContourFlags = 1;      // RC_CONTOUR_TESS_WALL_EDGES, rcBuildContours' default
// Every built polygon carries the walk flag and the ground area; filters take every flag.
inline constexpr int kWalkFlag = 1, kGroundArea = 0, kIncludeAll = 0xffff;

// Sizes. A mesh query's search nodes and the polygons of one way (the native mesh's too).
inline constexpr int kMeshSearchNodes = 4096;
inline constexpr int kMeshPathPolys = 1024;
// Polygons a nearest-point box is read in at a time: a fuller box is split, so every polygon in
// it is looked at, as natively.
inline constexpr int kNearestBatch = 512;
// Polygons a walk along the mesh may cross.
inline constexpr int kWalkVisited = 16;

// The table itself, as name and value: the bridge names its entries by these names.
#define TG_NAV_BRIDGE_TABLE(X)                                                                                    \
  X(version, kTableVersion)                                                                                       \
  X(inIndex, kInIndex) X(inWhat, kInWhat) X(inDestX, kInDestX) X(inVelX, kInVelX) X(inSpeed, kInSpeed)             \
  X(inAcceleration, kInAcceleration) X(inHeight, kInHeight) X(inFields, kInFields)                                \
  X(whatDestination, kWhatDestination) X(whatVelocity, kWhatVelocity)                                             \
  X(outX, kOutX) X(outVelX, kOutVelX) X(outRemaining, kOutRemaining) X(outActive, kOutActive)                     \
  X(outFields, kOutFields)                                                                                        \
  X(addX, kAddX) X(addRadius, kAddRadius) X(addHeight, kAddHeight) X(addAcceleration, kAddAcceleration)           \
  X(addSpeed, kAddSpeed) X(addQueryRange, kAddQueryRange) X(addOptimizationRange, kAddOptimizationRange)          \
  X(addSeparation, kAddSeparation) X(addFlags, kAddFlags) X(addFields, kAddFields)                                \
  X(avoidVelBias, kAvoidVelBias) X(avoidWeightDesVel, kAvoidWeightDesVel) X(avoidWeightCurVel, kAvoidWeightCurVel) \
  X(avoidWeightSide, kAvoidWeightSide) X(avoidWeightToi, kAvoidWeightToi) X(avoidHorizTime, kAvoidHorizTime)      \
  X(avoidGridSize, kAvoidGridSize) X(avoidAdaptiveDivs, kAvoidAdaptiveDivs)                                       \
  X(avoidAdaptiveRings, kAvoidAdaptiveRings) X(avoidAdaptiveDepth, kAvoidAdaptiveDepth) X(avoidFields, kAvoidFields) \
  X(waysSearchNodes, kWaysSearchNodes) X(waysMaxPathPolys, kWaysMaxPathPolys)                                     \
  X(waysRetargetDrift, kWaysRetargetDrift) X(waysTailRefresh, kWaysTailRefresh)                                   \
  X(waysTailCorners, kWaysTailCorners) X(waysFields, kWaysFields)                                                 \
  X(buildCs, kBuildCs) X(buildCh, kBuildCh) X(buildWalkableHeight, kBuildWalkableHeight)                          \
  X(buildWalkableClimb, kBuildWalkableClimb) X(buildWalkableRadius, kBuildWalkableRadius)                         \
  X(buildMaxEdgeLen, kBuildMaxEdgeLen) X(buildMaxSimplificationError, kBuildMaxSimplificationError)               \
  X(buildMinRegionArea, kBuildMinRegionArea) X(buildMergeRegionArea, kBuildMergeRegionArea)                       \
  X(buildVertsPerPoly, kBuildVertsPerPoly) X(buildTileSize, kBuildTileSize) X(buildBorderSize, kBuildBorderSize)  \
  X(buildDetailSampleDist, kBuildDetailSampleDist) X(buildDetailSampleMaxError, kBuildDetailSampleMaxError)       \
  X(buildAgentHeight, kBuildAgentHeight) X(buildAgentRadius, kBuildAgentRadius)                                   \
  X(buildAgentMaxClimb, kBuildAgentMaxClimb) X(buildFloorDrop, kBuildFloorDrop) X(buildFields, kBuildFields)      \
  X(gridTilesX, kGridTilesX) X(gridTilesZ, kGridTilesZ) X(gridMaxTiles, kGridMaxTiles)                            \
  X(gridMaxPolys, kGridMaxPolys) X(gridFields, kGridFields) X(infoTiles, kInfoTiles)                              \
  X(infoPolygons, kInfoPolygons) X(infoFields, kInfoFields)                                                       \
  X(nearCenterX, kNearCenterX) X(nearExtentX, kNearExtentX) X(nearProbeX, kNearProbeX)                            \
  X(nearInFields, kNearInFields) X(nearX, kNearX) X(nearRef, kNearRef) X(nearOutFields, kNearOutFields)           \
  X(failure, kFailure) X(updateFlags, kUpdateFlags) X(heldFlags, kHeldFlags)                                      \
  X(straightPathEnd, kStraightPathEnd) X(targetValid, kTargetValid) X(agentInvalid, kAgentInvalid)                \
  X(pathQueueInvalid, kPathQueueInvalid) X(tileFreeData, kTileFreeData) X(agentCorners, kAgentCorners)            \
  X(walkableArea, kWalkableArea) X(contourFlags, kContourFlags) X(walkFlag, kWalkFlag)                            \
  X(groundArea, kGroundArea) X(includeAll, kIncludeAll)                                                           \
  X(meshSearchNodes, kMeshSearchNodes) X(meshPathPolys, kMeshPathPolys) X(nearestBatch, kNearestBatch)            \
  X(walkVisited, kWalkVisited)

// The table as it crosses: its names comma-separated, its values in the same order.
struct Table {
  int version;
  int count;
  const char* names;
  const double* values;
};

#define TG_NAV_BRIDGE_NAME(name, value) #name ","
#define TG_NAV_BRIDGE_VALUE(name, value) static_cast<double>(value),
inline constexpr char kTableNames[] = TG_NAV_BRIDGE_TABLE(TG_NAV_BRIDGE_NAME);
inline constexpr double kTableValues[] = {TG_NAV_BRIDGE_TABLE(TG_NAV_BRIDGE_VALUE)};
#undef TG_NAV_BRIDGE_NAME
#undef TG_NAV_BRIDGE_VALUE
inline constexpr int kTableCount = static_cast<int>(sizeof kTableValues / sizeof kTableValues[0]);
inline constexpr Table kTable{kTableVersion, kTableCount, kTableNames, kTableValues};

// clang-format on
}  // namespace tg::nav_bridge
