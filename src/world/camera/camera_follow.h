#pragma once
// The follow camera: while a game runs it glides after the worn look's avatar at a fixed height
// (higher and further back as the avatar grows) and fades the building that hides the avatar.
// It only moves the camera; the orientation is the scene's.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/render/render.h"

namespace tagalong {

class CameraFollow : public tg::Behaviour {
 public:
  static constexpr size_t kLooks = 8;

  std::array<tg::Transform*, kLooks> targetObject{};  // the avatars, by look index
  tg::Transform* RayStart = nullptr;                  // where the occlusion ray starts
  tg::Vec3 cameraOffset{0.0f};                        // added to the followed avatar's position
  float LocalNextScale = 0.0f;                        // grow-mode height term
  tg::MaterialRef Invisible;                          // worn by a building while it hides the avatar
  tg::MaterialRef StandartMaterial;                   // given back when it no longer does
  std::vector<tg::GameObject*> invisibleObj;          // faded buildings, oldest first
  int32_t zorvanNumber = 0;                           // look index of the followed avatar
  bool letsgo = false;                                // follows only once a game has started

  void Start() override;
  void LateUpdate() override;  // after the avatar has moved this frame
  // Re-anchors on the worn look's avatar.
  void ChangeTarget();
  void StartGame();

 private:
  tg::Transform& target() const;
  tg::Vec3 Goal(const tg::Vec3& anchored);
  void FadeOccluder();
};

}  // namespace tagalong
