#pragma once
// The camera's matrices, shared by everything that draws the scene so that all of it lines up.
#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/render/render.h"

namespace tg {

// The camera's local axes map straight onto the screen: +x right, +y up, +z into the screen. In this
// right-handed world that is a mirror image of what an eye at the camera would see (its +x is on the
// eye's left), chosen so that an object's right, as LookRotation builds it, is the screen's right.
// Outside faces, counter-clockwise in the world, are therefore clockwise on screen.
inline glm::mat4 ViewMatrix(const Transform& camera) {
  const glm::mat4 worldToCamera =
      glm::mat4_cast(glm::conjugate(camera.rotation())) * glm::translate(glm::mat4(1.0f), -camera.position());
  return glm::scale(glm::mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f)) * worldToCamera;  // GL looks down -z
}

inline glm::mat4 ProjectionMatrix(const Camera& camera, int width, int height) {
  const float fov = std::clamp(camera.fieldOfView, 1.0f, 179.0f);
  const float nearClip = std::max(camera.nearClip, 1e-4f);
  const float farClip = std::max(camera.farClip, nearClip * 1.001f);
  return glm::perspective(glm::radians(fov), static_cast<float>(width) / static_cast<float>(height), nearClip, farClip);
}

// The scene's first active camera, the one that draws it; null when there is none.
inline Camera* ActiveCamera(Scene& scene) {
  Camera* camera = nullptr;
  scene.ForEach<Camera>([&](Camera& c) {
    if (!camera && c.isActiveAndEnabled()) camera = &c;
  });
  return camera;
}

}  // namespace tg
