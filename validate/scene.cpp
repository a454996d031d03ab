/*
 * Builds what a check drives the module with: a host loaded and set up, a control set written into
 * the host's parameters, a curved mask polyline, controls that draw, and pictures in any depth,
 * either patterned or filled with one marker colour. TestPicture and MarkedWorld both go through
 * VisitFormat, which hands the lambda a tag of the pixel type, so TestPixel and MarkPixel choose
 * the channel layout at compile time. A caller sets the mask path and the controls on a ready host
 * before rendering.
 */
#include "validate/scene.h"

#include <cmath>
#include <type_traits>

#include "minihost/control_value.h"
#include "render/control_fields.h"

namespace boxwander::validate {
namespace {

// One pixel of the test picture: every channel varies, alpha included; in float some colour
// channels lie above 1.0, as float layers may hold.
template <class P>
P TestPixel(std::int32_t x, std::int32_t y) {
  // Alpha stays within 128..255, so no pixel is fully transparent; for x=3, y=2 the sum 15+6=21
  // gives a=149.
  const int a = 128 + (x * 5 + y * 3) % 128;
  const int r = (x * 7) % 256;
  const int g = (y * 11) % 256;
  const int b = (x * 3 + y * 5) % 256;
  if constexpr (std::is_same_v<P, Pixel8>) {
    return {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(r),
            static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
  } else if constexpr (std::is_same_v<P, Pixel16>) {
    // Scaling by 128 keeps every channel within 16 bits (255*128 = 32640); adding x%128 to green
    // makes its low bits vary as well.
    return {static_cast<std::uint16_t>(a * 128), static_cast<std::uint16_t>(r * 128),
            static_cast<std::uint16_t>(g * 128 + x % 128), static_cast<std::uint16_t>(b * 128)};
  } else {
    // Red is divided by 200, not 255, so red values above 200 exceed 1.0; r=255 gives 1.275.
    return {a / 255.0f, r / 200.0f, g / 255.0f, b / 255.0f};
  }
}

// The colour of a marked world, in each depth.
template <class P>
P MarkPixel() {
  if constexpr (std::is_same_v<P, Pixel8>) {
    // Same channel order as TestPixel, alpha first.
    return {77, 1, 2, 3};
  } else if constexpr (std::is_same_v<P, Pixel16>) {
    return {7777, 1, 2, 3};
  } else {
    return {0.77f, 0.01f, 0.02f, 0.03f};
  }
}

}  // namespace

void SetControls(Host& host, const ControlValues& c) {
  for (const ControlFieldOf& control : kControlFields) {
    // Each entry pairs a parameter index with a field of c, and HostValueOf gives that field in
    // the form the host stores.
    host.params().set(ToInt(control.index), minihost::HostValueOf(c, control.field));
  }
}

std::unique_ptr<Host> ReadyHost(const std::string& modulePath) {
  auto host = std::make_unique<Host>(modulePath);
  host->setup();
  return host;
}

std::shared_ptr<StraightSegmentPath> TestPath(double w, double h) {
  std::vector<StraightSegmentPath::Point> points;
  // 25 points run from 5% to 95% of the width while sin(9t) swings them 35% of the height around
  // the middle; the final point jumps back to the upper left, so the path crosses itself.
  for (int i = 0; i <= 24; ++i) {
    const double t = i / 24.0;
    points.push_back({w * (0.05 + 0.9 * t), h * (0.5 + 0.35 * std::sin(t * 9.0))});
  }
  points.push_back({w * 0.2, h * 0.15});
  return std::make_shared<StraightSegmentPath>(StraightSegmentPath::Polyline(points, false));
}

ControlValues DrawingControls() {
  ControlValues c;
  c.path_id = kMaskId;
  // Values shifted by 16 are 16.16 fixed point: 40 << 16 stands for 40.0.
  c.time_fixed = 40 << 16;
  c.max_width = 24;
  c.min_width_fixed = 30 << 16;
  c.wh = 0.2;
  c.wh_variance_fixed = 25 << 16;
  c.edge_thickness = 2;
  c.edge_brightness = 1.5;
  c.seed = 7;
  c.on_original = 1;
  return c;
}

World TestPicture(PixelFormat format, std::int32_t width, std::int32_t height,
                  std::int32_t rowPadding) {
  World w(format, width, height, rowPadding);
  VisitFormat(format, [&]<class P>(PixelTag<P>) {
    for (std::int32_t y = 0; y < height; ++y) {
      for (std::int32_t x = 0; x < width; ++x) {
        w.at<P>(x, y) = TestPixel<P>(x, y);
      }
    }
  });
  return w;
}

World MarkedWorld(PixelFormat format, std::int32_t width, std::int32_t height,
                  std::int32_t rowPadding) {
  World w(format, width, height, rowPadding);
  VisitFormat(format, [&]<class P>(PixelTag<P>) { w.fill(MarkPixel<P>()); });
  return w;
}

}  // namespace boxwander::validate
