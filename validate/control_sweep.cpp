/*
 * Renders every control setting of a plan at each depth and downsampling over one odd-sized test
 * layer, handing each render to a judge as a call it may make.
 */
#include "validate/control_sweep.h"

#include "validate/check_host.h"

namespace boxwander::validate {
namespace {

// The layer at full resolution: odd in both directions, so that every downsampling leaves
// a remainder.
constexpr std::int32_t kLayerWidth = 75;
constexpr std::int32_t kLayerHeight = 47;
constexpr std::int32_t kOutputPadding = 16;

std::int32_t Scaled(std::int32_t size, std::uint32_t downsample) {
  const auto n = static_cast<std::int32_t>(downsample);
  // Rounds up, so nothing is cut off: 75 at 1/2 gives 38, 47 at 1/8 gives 6.
  return (size + n - 1) / n;
}

}  // namespace

std::vector<std::uint32_t> SweepDownsamplings(int level) {
  if (level < 5) {
    return {1, 2};
  }
  return {1, 2, 3, 4, 8};
}

int SweepSamples(int level) {
  // Levels 5 to 10 draw 2 to 7 samples per control; lower levels draw 1.
  return level < 5 ? 1 : level - 3;
}

void Sweep(Host& host, const SweepPlan& plan,
           const std::function<void(const SweepRender&)>& judge) {
  host.paths().set(kMaskId, TestPath(kLayerWidth, kLayerHeight));
  ControlValues base = DrawingControls();
  base.max_width = 10;  // a chain of some dozen rectangles on the small layer
  for (const PixelFormat format : plan.depths) {
    for (const std::uint32_t n : plan.downsamplings) {
      const World input = TestPicture(format, Scaled(kLayerWidth, n), Scaled(kLayerHeight, n), 0);
      minihost::RenderOptions options;
      options.downsampleX = options.downsampleY = PF_RationalScale{1, n};
      options.outputPadding = kOutputPadding;
      for (const ControlSetting& setting : plan.settings) {
        // Each setting starts again from the base controls, so values a previous setting set do
        // not carry over.
        SetControls(host, base);
        for (const auto& [index, value] : setting.values) {
          host.params().set(index, value);
        }
        // The host renders only if the judge calls the lambda, which refers to this pass's input
        // and options.
        judge({setting.name + AtDepthAndScale(format, n), format, input,
               [&] { return host.render(input, options); }});
      }
    }
  }
}

}  // namespace boxwander::validate
