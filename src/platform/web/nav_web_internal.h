#pragma once
// The web build's side of NavMesh: the mesh lives in the navigation module of the page, named by
// an id (see nav_bridge.js).
#include "platform/nav/nav_bridge_table.h"
#include "platform/nav/nav_mesh.h"

// The arrays are laid out as nav_bridge_table.h says; the table goes along with every build and
// crowd creation, and the bridge refuses one it was not written for (0, the reason in
// tg_nav_error).
extern "C" {
int tg_nav_build(const tg::nav_bridge::Table* table, const float* verts, int nverts, const int* tris, int ntris,
                 const unsigned char* areas, const unsigned char* obstacle, const float* plan, const float* config,
                 const float* bounds, const int* grid, int* info);
char* tg_nav_error();
void tg_nav_free(int id);
int tg_nav_nearest(int id, const float* in, float* out);
int tg_nav_path(int id, unsigned startRef, unsigned endRef, const float* in, float* out, int maxCorners);
int tg_nav_raycast(int id, unsigned startRef, const float* in, float* out);
int tg_crowd_create(const tg::nav_bridge::Table* table, int meshId, int capacity, float maxRadius,
                    const float* avoidance, const float* ways);
void tg_crowd_free(int id);
int tg_crowd_add(int id, const float* in);
void tg_crowd_remove(int id, int index);
void tg_crowd_step(int id, float dt, const float* in, int count, float* out);
// How a crowd reaches its agents' memory (kCrowdPath*), -1 for no such crowd.
int tg_crowd_path(int id);
// Crowds made from now on take the package's getters (nonzero) or probe for its memory (0); the
// tests set it from TAGALONG_NAV_GETTERS=1.
void tg_nav_force_getters(int on);
int tg_nav_getters_forced();
}

namespace tg::nav_bridge {
// What tg_crowd_path says: the fast path reads and writes the agents (their corridors too) in the
// module's memory, found by probing; without the corridor it reads there and asks the crowd for new
// ways; the fallback goes through the package's getters.
inline constexpr int kCrowdPathGetters = 0, kCrowdPathReads = 1, kCrowdPathFast = 2;
}  // namespace tg::nav_bridge

namespace tg {

struct NavMeshAccess {
  // 0 for an empty mesh.
  static int Id(const NavMesh& mesh);
};

}  // namespace tg
