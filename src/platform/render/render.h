#pragma once
// What the renderer draws, as plain data: meshes, materials, renderers, the camera and the light.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/game_object.h"

namespace tg {

struct Vertex {
  Vec3 position;
  Vec3 normal;
  Vec4 color;  // multiplied by the material's colour
};

// Triangles; flat shading means each face has its own vertices with the face normal.
struct Mesh {
  std::string name;
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
};
using MeshRef = std::shared_ptr<const Mesh>;

struct Material {
  std::string name;
  Vec4 color{1.0f};
  bool transparent = false;  // drawn after the opaque pass, blended with color.a
  bool unlit = false;        // ignores the sun (signs, effects)
  // Metres: drawn over whatever stands up to this far in front of it along the view, as if that
  // much nearer the camera (an avatar inside its own crowd), still behind anything farther in front.
  float drawnOver = 0.0f;
  // Metres above the ground: whatever of the mesh stands higher is pressed down onto this height, so
  // a building wearing it shows as a low plinth of its footprint (a building cut away to let the view
  // through). Infinite: drawn as modelled.
  float ceiling = std::numeric_limits<float>::infinity();
};
using MaterialRef = std::shared_ptr<const Material>;

// Draws a mesh with the object's world transform. Renderers that share a mesh and a material are
// drawn together, so a crowd of identical parts costs one draw.
class MeshRenderer : public Component {
 public:
  MeshRef mesh;
  MaterialRef material;  // may be replaced at run time
  Vec4 tint{1.0f};       // per-object colour on top of the material's; instanced draws keep it

 protected:
  // Listed with the scene while active in the hierarchy, so the renderer walks only those.
  void OnAdded() override;
  void OnRemoved() override;
  void OnActiveChanged(bool active) override;
};

// The view: perspective, looking along the object's forward (+z) with its up (+y).
class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 400.0f;
  Vec4 clearColor{0.53f, 0.74f, 0.93f, 1.0f};
  // Width over height of the last picture drawn through it, kept by the renderer; 0 until then.
  float aspect = 0.0f;

 protected:
  void OnAdded() override;
  void OnRemoved() override;
};

// The scene's light and fog; the first active one is used.
class Lighting : public Component {
 public:
  Vec3 sunDirection{-0.4f, -1.0f, 0.35f};  // the direction the light travels
  Vec3 sunColor{1.0f, 0.96f, 0.88f};
  Vec3 ambient{0.42f, 0.45f, 0.52f};
  Vec3 fogColor{0.53f, 0.74f, 0.93f};
  float fogStart = 60.0f;
  float fogEnd = 220.0f;

 protected:
  void OnAdded() override;
  void OnRemoved() override;
};

// A picture of what each pixel shows, for measuring a view rather than looking at it: the renderer
// draws each mesh renderer in the flat colour of its id (IdOf gives it: kNotDrawn leaves it out, 0
// is the background). One id a pixel, the top row first.
struct IdPicture {
  int width = 0, height = 0;
  std::vector<uint32_t> ids;
};
using IdOf = std::function<int64_t(const MeshRenderer&)>;
inline constexpr int64_t kNotDrawn = -1;

// A picture for the UI, taken once by the renderer and kept under `name` for as long as the program
// runs: what a Camera on the same object sees, over that camera's clear colour (its alpha included).
// The object stays hidden; the renderer shows it, alone among the cameras, while it takes the
// picture. Images show it with the sprite "picture:<name>".
class PictureShot : public Component {
 public:
  std::string name;

 protected:
  void OnAdded() override;
  void OnRemoved() override;
};

}  // namespace tg
