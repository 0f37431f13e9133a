#pragma once
// The web build's side of NavMesh: the mesh lives in the navigation module of the page, named by
// an id (see nav_bridge.js).
#include "platform/nav/nav_mesh.h"

extern "C" {
int tg_nav_build(const float* verts, int nverts, const int* tris, int ntris, const unsigned char* areas,
                 const unsigned char* obstacle, const float* plan, const float* config, const float* bounds,
                 const int* grid, int* info);
char* tg_nav_error();
void tg_nav_free(int id);
int tg_nav_nearest(int id, const float* in, float* out);
int tg_nav_path(int id, unsigned startRef, unsigned endRef, const float* in, float* out, int maxCorners);
int tg_nav_raycast(int id, unsigned startRef, const float* in, float* out);
int tg_crowd_create(int meshId, int capacity, float maxRadius, const float* avoidance, const float* ways);
void tg_crowd_free(int id);
int tg_crowd_add(int id, const float* in);
void tg_crowd_remove(int id, int index);
void tg_crowd_step(int id, float dt, const float* in, int count, float* out);
}

namespace tg {

struct NavMeshAccess {
  // 0 for an empty mesh.
  static int Id(const NavMesh& mesh);
};

}  // namespace tg
