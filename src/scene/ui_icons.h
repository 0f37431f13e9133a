#pragma once
// Icons and the wheel, painted in code: each is made once per process and shared by every scene load.
// They are drawn tinted by their image's colour, so a white tint shows them as painted and a grey
// one dims them.
#include <memory>
#include <string>

#include "platform/ui/ui.h"
#include "scene/ui_builder.h"

namespace tagalong {

// The wheel's five prizes in the order of their clips and of `WinningPanelItems`.
inline constexpr int kWheelSlices = 5;
// Slice i is centred this many degrees clockwise from the top, so turning the wheel
// anticlockwise by it brings slice i under a pointer at the top.
inline constexpr float kWheelSliceDegrees = 360.0f / kWheelSlices;
// The label on a slice of the wheel, in the language of the moment.
std::string PrizeLabel(int slice);
extern const tg::Vec4 kPrizeColours[kWheelSlices];

std::shared_ptr<const tg::Picture> WheelPicture();
// The wheel's pointer, pointing down.
std::shared_ptr<const tg::Picture> PointerIcon();
std::shared_ptr<const tg::Picture> ClockIcon();
std::shared_ptr<const tg::Picture> CoinIcon();
// One walking figure: a follower.
std::shared_ptr<const tg::Picture> FollowerIcon();
// Three figures in a row, for the collect mode; one tall figure beside a small one, for the grow mode.
std::shared_ptr<const tg::Picture> CrowdIcon();
std::shared_ptr<const tg::Picture> GiantIcon();

// An image showing `picture` as painted (a white tint).
tg::Image& Icon(UiBuilder& ui, const std::string& name, tg::GameObject* parent, const Rect& rect,
                std::shared_ptr<const tg::Picture> picture);

}  // namespace tagalong
