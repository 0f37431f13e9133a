/*
 * Draws the icons and the prize wheel into RGBA buffers. Shapes are functions returning signed
 * distances; Painter turns each distance into edge coverage and blends the colour over what its
 * buffer already holds, so later fills end up on top. Each picture function paints on its first
 * call, keeps the result in a function-local static and hands out that same shared pointer
 * afterwards, ready for Icon to put on a panel.
 */
#include "scene/ui_icons.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "app/phrases.h"
#include "scene/canvas_style.h"

namespace tagalong {

// Slice numbers must keep the order of kPrizeColours. Slice 4 and any number outside 0 to 4 share
// the default label.
std::string PrizeLabel(int slice) {
  switch (slice) {
    case 0:
      return "X2";
    case 1:
      return "X3";
    case 2:
      return "+100";
    case 3:
      return Say(Phrase::PrizeSeconds, {"15"});
    default:
      return Say(Phrase::PrizeSeconds, {"30"});
  }
}
const tg::Vec4 kPrizeColours[kWheelSlices] = {
    style::kBlue, style::kRed, {0.93f, 0.6f, 0.05f, 1.0f}, style::kGreen, {0.6f, 0.35f, 0.85f, 1.0f}};

namespace {

using tg::Vec2;
using tg::Vec4;
constexpr float kPi = 3.14159265f;

// A signed distance in the picture's own units: x and y run from -1 to 1, y up; negative inside.
using Shape = std::function<float(Vec2)>;

// Paints shapes one over another, each edge smoothed over one pixel.
class Painter {
 public:
  explicit Painter(int side) : side_(side), pixel_(2.0f / static_cast<float>(side)) {
    picture_.width = picture_.height = side;
    picture_.rgba.assign(static_cast<size_t>(side) * side * 4, 0);
  }

  void Fill(const Shape& shape, Vec4 colour) {
    Each([&](Vec2 p) { return colour * Vec4(1, 1, 1, Coverage(shape(p))); });
  }
  // Colour chosen per point, for the wheel's slices.
  void Fill(const Shape& shape, const std::function<Vec4(Vec2)>& colourAt) {
    Each([&](Vec2 p) {
      Vec4 c = colourAt(p);
      c.w *= Coverage(shape(p));
      return c;
    });
  }

  // Moves the buffer out, so this must be the last call on a painter: a later fill would index an
  // empty buffer.
  std::shared_ptr<const tg::Picture> Done() { return std::make_shared<const tg::Picture>(std::move(picture_)); }

 private:
  // Gives 0.5 right on the edge, 1 from half a pixel inside and 0 from half a pixel outside. A
  // shape whose distances are stretched would get a harder edge.
  float Coverage(float d) const { return std::clamp(0.5f - d / pixel_, 0.0f, 1.0f); }

  // Straight alpha, the layer over what is there.
  void Each(const std::function<Vec4(Vec2)>& layer) {
    for (int row = 0; row < side_; ++row)
      for (int col = 0; col < side_; ++col) {
        // Samples at pixel centres, with row 0 at the top. For side 128 a pixel is 1/64 wide, so
        // column 0 lies at x = -1 + 1/128.
        const Vec2 p{(static_cast<float>(col) + 0.5f) * pixel_ - 1.0f,
                     1.0f - (static_cast<float>(row) + 0.5f) * pixel_};
        const Vec4 top = layer(p);
        // Besides saving work, this keeps the division by a below from meeting zero on an empty
        // pixel.
        if (top.w <= 0.0f) continue;
        uint8_t* px = &picture_.rgba[(static_cast<size_t>(row) * side_ + col) * 4];
        const Vec4 under{px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, px[3] / 255.0f};
        const float a = top.w + under.w * (1.0f - top.w);
        // Dividing by a keeps the stored colour free of its alpha. White at 0.5 over opaque black
        // gives a = 1 and rgb 0.5, stored as 128; over an empty pixel it stays pure white, so
        // edges get no dark fringe.
        const tg::Vec3 rgb = (tg::Vec3(top) * top.w + tg::Vec3(under) * under.w * (1.0f - top.w)) / a;
        for (int k = 0; k < 3; ++k) px[k] = static_cast<uint8_t>(std::lround(std::clamp(rgb[k], 0.0f, 1.0f) * 255.0f));
        px[3] = static_cast<uint8_t>(std::lround(a * 255.0f));
      }
  }

  int side_;
  float pixel_;
  tg::Picture picture_;
};

Shape Circle(Vec2 c, float r) {
  return [c, r](Vec2 p) { return glm::length(p - c) - r; };
}
Shape Ring(Vec2 c, float r, float width) {
  return [c, r, width](Vec2 p) { return std::abs(glm::length(p - c) - r) - width * 0.5f; };
}
Shape Capsule(Vec2 a, Vec2 b, float r) {
  return [a, b, r](Vec2 p) {
    const Vec2 ab = b - a;
    // The nearest point on the segment, as a fraction from a to b; the clamp makes the round ends.
    // The two points must differ, or this divides zero by zero.
    const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - a - ab * t) - r;
  };
}
Shape RoundedBox(Vec2 c, Vec2 half, float radius) {
  return [c, half, radius](Vec2 p) {
    // The rounding is taken out of half, not added to it, so the box reaches exactly half to each
    // side of c.
    const Vec2 q = glm::abs(p - c) - half + Vec2(radius);
    return glm::length(glm::max(q, Vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
  };
}
Shape Union(Shape a, Shape b) {
  return [a = std::move(a), b = std::move(b)](Vec2 p) { return std::min(a(p), b(p)); };
}
// A figure standing at `at`, `scale` times the size of one that fills the picture.
Shape Figure(Vec2 at, float scale) {
  Shape body = Union(Circle({0.0f, 0.6f}, 0.28f), RoundedBox({0.0f, -0.3f}, {0.38f, 0.52f}, 0.3f));
  // Dividing the point by scale also stretches the distances; multiplying back restores them, so a
  // figure at 0.34 still has a one-pixel edge.
  return [body = std::move(body), at, scale](Vec2 p) { return body((p - at) / scale) * scale; };
}

// Degrees clockwise from the top, 0 to 360.
float Bearing(Vec2 p) {
  // Passing x before y measures clockwise from the top: (1, 0) gives 90, and (-1, 0) gives -90,
  // which becomes 270.
  const float d = std::atan2(p.x, p.y) * 180.0f / kPi;
  return d < 0.0f ? d + 360.0f : d;
}

}  // namespace

tg::Image& Icon(UiBuilder& ui, const std::string& name, tg::GameObject* parent, const Rect& rect,
                std::shared_ptr<const tg::Picture> picture) {
  tg::Image& image = ui.Panel(name, parent, rect, style::kWhite, true, "rect");
  image.picture = std::move(picture);
  return image;
}

std::shared_ptr<const tg::Picture> WheelPicture() {
  static const std::shared_ptr<const tg::Picture> wheel = [] {
    Painter paint(512);
    paint.Fill(Circle({0, 0}, 0.96f), [](Vec2 p) {
      // Half a slice is added to centre slice 0 on the top, and the modulo wraps its left half:
      // bearing 350 gives 386 / 72, cut to 5, then 0; bearing 40 gives 76 / 72, slice 1.
      const int slice = static_cast<int>((Bearing(p) + kWheelSliceDegrees * 0.5f) / kWheelSliceDegrees) % kWheelSlices;
      return kPrizeColours[slice];
    });
    for (int i = 0; i < kWheelSlices; ++i) {
      const float a = (kWheelSliceDegrees * (static_cast<float>(i) + 0.5f)) * kPi / 180.0f;
      paint.Fill(Capsule({0, 0}, {0.95f * std::sin(a), 0.95f * std::cos(a)}, 0.012f), style::kWhite);
    }
    // Painted last: it covers radii 0.93 to 0.98 and so hides the disc's edge at 0.96 and the
    // round ends of the dividers.
    paint.Fill(Ring({0, 0}, 0.955f, 0.05f), style::kWhite);
    return paint.Done();
  }();
  return wheel;
}

std::shared_ptr<const tg::Picture> PointerIcon() {
  static const std::shared_ptr<const tg::Picture> pointer = [] {
    Painter paint(128);
    // A triangle pointing down: inside all three edges.
    const Shape triangle = [](Vec2 p) {
      const Vec2 n1 = glm::normalize(Vec2(2.0f, -1.1f)), n2 = glm::normalize(Vec2(-2.0f, -1.1f));
      return std::max({p.y - 0.9f, glm::dot(p - Vec2(0.0f, -0.95f), n1), glm::dot(p - Vec2(0.0f, -0.95f), n2)});
    };
    paint.Fill(triangle, style::kInk);
    // Adding 0.12 to the distance moves every edge inward by that much, which leaves an ink rim
    // around the white.
    paint.Fill([&triangle](Vec2 p) { return triangle(p) + 0.12f; }, style::kWhite);
    return paint.Done();
  }();
  return pointer;
}

std::shared_ptr<const tg::Picture> ClockIcon() {
  static const std::shared_ptr<const tg::Picture> clock = [] {
    Painter paint(192);
    const Vec4 rim{0.13f, 0.3f, 0.7f, 1.0f};
    paint.Fill(Circle({0, 0}, 0.95f), rim);
    paint.Fill(Circle({0, 0}, 0.78f), style::kWhite);
    for (int h = 0; h < 12; ++h) {
      const float a = static_cast<float>(h) * kPi / 6.0f;
      const Vec2 dir{std::sin(a), std::cos(a)};
      paint.Fill(Capsule(dir * 0.66f, dir * (h % 3 == 0 ? 0.5f : 0.58f), 0.035f), style::kInk);
    }
    paint.Fill(Capsule({0, 0}, {0.0f, 0.5f}, 0.055f), style::kInk);   // minutes: twelve
    paint.Fill(Capsule({0, 0}, {0.3f, 0.12f}, 0.065f), style::kInk);  // hours: two
    paint.Fill(Circle({0, 0}, 0.09f), style::kRed);
    return paint.Done();
  }();
  return clock;
}

std::shared_ptr<const tg::Picture> CoinIcon() {
  static const std::shared_ptr<const tg::Picture> coin = [] {
    Painter paint(192);
    const Vec4 dark{0.72f, 0.45f, 0.04f, 1.0f};
    paint.Fill(Circle({0, 0}, 0.95f), dark);
    paint.Fill(Circle({0, 0}, 0.8f), style::kAccent);
    paint.Fill(Ring({0, 0}, 0.6f, 0.08f), dark);
    paint.Fill(Capsule({0.0f, -0.3f}, {0.0f, 0.3f}, 0.09f), dark);
    // Lies across the ring's band, so it has to follow the ring; alpha 0.9 lets a tenth of the
    // colour below through.
    paint.Fill(Capsule({-0.5f, 0.28f}, {-0.3f, 0.5f}, 0.06f), {1.0f, 0.93f, 0.6f, 0.9f});  // a glint
    return paint.Done();
  }();
  return coin;
}

std::shared_ptr<const tg::Picture> FollowerIcon() {
  static const std::shared_ptr<const tg::Picture> one = [] {
    Painter paint(160);
    paint.Fill(Figure({0, 0}, 0.95f), style::kWhite);
    return paint.Done();
  }();
  return one;
}

std::shared_ptr<const tg::Picture> CrowdIcon() {
  static const std::shared_ptr<const tg::Picture> crowd = [] {
    Painter paint(192);
    // At half size a side figure's inner edge is at 0.62 - 0.19 = 0.43, clear of the middle one,
    // which reaches about 0.24.
    for (float x : {-0.62f, 0.62f}) paint.Fill(Figure({x, -0.2f}, 0.5f), {0.85f, 0.9f, 1.0f, 0.85f});
    paint.Fill(Figure({0.0f, -0.05f}, 0.62f), style::kWhite);
    return paint.Done();
  }();
  return crowd;
}

std::shared_ptr<const tg::Picture> GiantIcon() {
  static const std::shared_ptr<const tg::Picture> giant = [] {
    Painter paint(192);
    paint.Fill(Figure({-0.25f, 0.0f}, 0.95f), style::kWhite);
    paint.Fill(Figure({0.68f, -0.62f}, 0.34f), {0.85f, 0.9f, 1.0f, 0.85f});
    return paint.Done();
  }();
  return giant;
}

}  // namespace tagalong
