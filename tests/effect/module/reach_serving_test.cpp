// The host serves a mask with only the steps that can land in the picture; the module then
// renders the very picture of the mask served whole, at a fraction of the path calls.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "minihost/shapes/mask_shape.h"
#include "minihost/shapes/shape_path.h"
#include "minihost/world.h"
#include "tests/common/circle_shape.h"
#include "tests/common/module_host.h"

namespace boxwander::test {
namespace {

using minihost::HostOp;
using shapes::MaskShape;
using shapes::MaskVertex;

constexpr std::int32_t kW = 192;
constexpr std::int32_t kH = 128;

MaskShape Line(double x0, double y0, double x1, double y1) {
  return {{{{x0, y0}, {}, {}}, {{x1, y1}, {}, {}}}, false};
}

struct Rendered {
  World output;
  bool drawn = false;  // anything placed on the layer
  std::int64_t evaluations = 0;
};

Rendered Render(const MaskShape& shape, std::int32_t downsample, bool onlyReachable) {
  const auto host = ReadyHost();
  host->paths().serveOnlyReachableSteps(onlyReachable);
  // As the tool serves a mask: its shape scaled to the render's resolution.
  host->paths().setScaled(kMaskId, [shape](const minihost::HostTime&, double sx, double sy) {
    return std::make_shared<shapes::ShapePath>(shapes::ScaleShape(shape, sx, sy));
  });
  ControlValues controls = DrawingControls();
  controls.time_fixed = 50 << 16;
  controls.max_width = 16;
  SetControls(*host, controls);
  minihost::RenderOptions options;
  options.downsampleX = options.downsampleY = {1, static_cast<std::uint32_t>(downsample)};
  const World input = TestPicture(PixelFormat::k8, kW / downsample, kH / downsample, 0);
  minihost::Frame frame = host->render(input, options);
  EXPECT_EQ(frame.err, PF_Err_NONE);
  EXPECT_TRUE(frame.audit.balanced()) << frame.audit.report();
  const bool drawn = minihost::FirstDifference(frame.output, input).has_value();
  return {std::move(frame.output), drawn, host->faults().calls(HostOp::kPathEval)};
}

TEST(ReachServing, FarAndLongMasksRenderAsWhenServedWhole) {
  struct Case {
    const char* name;
    MaskShape shape;
    std::int32_t downsample;
    bool draws;
  };
  // Each a few hundred thousand pixels long, so that the whole mask is quick to walk too.
  const Case cases[] = {
      {"straight, starting far right", Line(3e5, 5, -3e5, 5), 1, true},
      {"vertical through the picture", Line(5, -3e5, 5, 3e5), 1, true},
      {"nearly flat, along the top row", Line(0, 0, 6e5, 1), 1, true},
      {"curve passing three times",
       {{{{0, 60}, {}, {3e5, -60}}, {{200, 60}, {-3e5, 60}, {}}}, false},
       1,
       true},
      {"closed circle touching the picture at its start", Circle(100, 60, 1e5), 1, true},
      // Points in (-1, 0) truncate into column 0 and are drawn.
      {"just left of the picture, inside column 0", Line(-0.5, -3e5, -0.5, 3e5), 1, true},
      {"a pixel left of the picture", Line(-1.0, -3e5, -1.0, 3e5), 1, false},
      {"wholly outside", Line(-4e5, -3e5, 4e5, -3e5), 1, false},
      {"curve at half resolution",
       {{{{0, 60}, {}, {3e5, -60}}, {{200, 60}, {-3e5, 60}, {}}}, false},
       2,
       true},
      {"closed circle at a third", Circle(100, 60, 2e5), 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Rendered whole = Render(c.shape, c.downsample, false);
    const Rendered served = Render(c.shape, c.downsample, true);
    EXPECT_EQ(minihost::FirstDifference(served.output, whole.output), std::nullopt);
    EXPECT_EQ(served.drawn, c.draws);
    EXPECT_GT(whole.evaluations, 100000);
    EXPECT_LT(served.evaluations, 5000);
  }
}

}  // namespace
}  // namespace boxwander::test
