#pragma once
// The people of the city as scene objects: followers, bonus pedestrians, companions and the avatars,
// each with its colliders, renderers and the animation that shows it walking, running or idling.
#include <string>

#include "platform/core/scene.h"

namespace tagalong::city {

struct Outfit {
  tg::Vec4 shirt{1.0f}, skin{1.0f}, trousers{1.0f};
};

// Tag "Follower", solid BoxCollider, Animator "Movement" + "MeetingZorvan"; child 0 body (its
// renderer takes the joined material), child 1 legs, child 2 marker shown when met (hidden).
tg::GameObject& MakeFollower(tg::Scene& scene, tg::GameObject* parent, std::string name, const Outfit& outfit);

enum class BonusKind { Rector, Master };
// Tag "Rector" or "Master", solid CapsuleCollider, Animator "Movement"; child 0 meeting effect
// (hidden), children 1 body and 2 legs (hidden by the meeting).
tg::GameObject& MakeBonusPedestrian(tg::Scene& scene, tg::GameObject* parent, std::string name, BonusKind kind);

// Animator "Movement" + "MeetingZorvan"; child 0 body, child 1 legs.
tg::GameObject& MakeCompanion(tg::Scene& scene, std::string name, const tg::Vec4& color);

// Metres: the reach of the avatar's touch (its trigger's radius), and the room it keeps round it
// in a game (PersonalSpace): a pedestrian kept that far off is still within its touch.
inline constexpr float kAvatarTouch = 0.8f;
inline constexpr float kAvatarRoom = 0.8f;

// One avatar per look: see city_builder.h for its components and children.
tg::GameObject& MakeAvatar(tg::Scene& scene, int look, const tg::Vec3& position);

// A look's figure alone, standing still: the avatar's model without its colliders, sounds or effects.
tg::GameObject& MakeAvatarFigure(tg::Scene& scene, tg::GameObject* parent, int look);

}  // namespace tagalong::city
