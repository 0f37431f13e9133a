// The browser bridge's table against Detour's and Recast's own headers: a Detour that changes one
// of these values fails the native build before the browser's crowd could drift.
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathQueue.h>
#include <DetourStatus.h>
#include <Recast.h>

#include "platform/nav/nav_bridge_table.h"
#include "platform/nav/nav_mesh_internal.h"

namespace tg::nav_bridge {

static_assert(kFailure == DT_FAILURE);
static_assert(kAnticipateTurns == DT_CROWD_ANTICIPATE_TURNS && kObstacleAvoidance == DT_CROWD_OBSTACLE_AVOIDANCE &&
              kSeparation == DT_CROWD_SEPARATION && kOptimizeVis == DT_CROWD_OPTIMIZE_VIS &&
              kOptimizeTopo == DT_CROWD_OPTIMIZE_TOPO);
static_assert(kStraightPathEnd == DT_STRAIGHTPATH_END);
static_assert(kTargetValid == DT_CROWDAGENT_TARGET_VALID);
static_assert(kAgentInvalid == DT_CROWDAGENT_STATE_INVALID);
static_assert(kPathQueueInvalid == DT_PATHQ_INVALID);
static_assert(kTileFreeData == DT_TILE_FREE_DATA);
static_assert(kAgentCorners == DT_CROWDAGENT_MAX_CORNERS);
static_assert(kWalkableArea == RC_WALKABLE_AREA);
static_assert(kContourFlags == RC_CONTOUR_TESS_WALL_EDGES);
static_assert(kWalkFlag == kNavWalkFlag && kGroundArea == kNavGroundArea);
// The floats up to the grid size, then bytes: every field of dtObstacleAvoidanceParams is named.
static_assert(kAvoidGridSize * sizeof(float) + (kAvoidFields - kAvoidGridSize) * sizeof(unsigned char) ==
              sizeof(dtObstacleAvoidanceParams));

}  // namespace tg::nav_bridge
