/*
 * Holds the shared palette and anchor points of the canvas builders, so that a colour changed here
 * changes in every panel drawn with it.
 */
#pragma once
// Colours and anchors the canvas is drawn with.
#include "platform/core/math.h"

namespace tagalong::style {

// Components are red, green, blue and alpha from 0 to 1. kDim, kCard and kChip let what is behind
// them show through; the rest are opaque.
inline constexpr tg::Vec4 kDim{0.05f, 0.07f, 0.12f, 0.86f};
inline constexpr tg::Vec4 kCard{0.16f, 0.2f, 0.32f, 0.97f};
inline constexpr tg::Vec4 kCardLight{0.24f, 0.29f, 0.44f, 1.0f};
inline constexpr tg::Vec4 kChip{0.08f, 0.1f, 0.17f, 0.8f};
inline constexpr tg::Vec4 kAccent{0.98f, 0.72f, 0.15f, 1.0f};
inline constexpr tg::Vec4 kGreen{0.25f, 0.75f, 0.35f, 1.0f};
inline constexpr tg::Vec4 kBlue{0.2f, 0.5f, 0.95f, 1.0f};
inline constexpr tg::Vec4 kRed{0.9f, 0.28f, 0.25f, 1.0f};
inline constexpr tg::Vec4 kGrey{0.45f, 0.48f, 0.55f, 1.0f};
inline constexpr tg::Vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr tg::Vec4 kInk{0.08f, 0.08f, 0.1f, 1.0f};

// Anchors are fractions of the parent's size with y upwards: {0, 0} is the bottom left corner, {1,
// 1} the top right.
inline const tg::Vec2 kTop{0.5f, 1.0f};
inline const tg::Vec2 kTopLeft{0.0f, 1.0f};
inline const tg::Vec2 kTopRight{1.0f, 1.0f};
inline const tg::Vec2 kCentre{0.5f, 0.5f};
inline const tg::Vec2 kBottom{0.5f, 0.0f};
inline const tg::Vec2 kLeft{0.0f, 0.5f};
inline const tg::Vec2 kRight{1.0f, 0.5f};

}  // namespace tagalong::style
