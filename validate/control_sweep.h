#pragma once

// Renders of the module with its controls swept: each setting at every depth and
// downsampling the level asks for, on a small layer of odd size with the mask across it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "validate/control_points.h"
#include "validate/scene.h"

namespace boxwander::validate {

struct SweepPlan {
  std::vector<ControlSetting> settings;
  std::vector<PixelFormat> depths;
  std::vector<std::uint32_t> downsamplings;  // n for 1/n in both directions
};

// The downsamplings a level covers: full and half resolution for the cheap levels, and 1/3,
// 1/4 and 1/8 as well from level 5 on.
std::vector<std::uint32_t> SweepDownsamplings(int level);

// Settings between the limits that a level draws per control: more at higher levels.
int SweepSamples(int level);

// One render of the sweep: where it stands in the report, and how to render it (again).
struct SweepRender {
  std::string where;
  PixelFormat format;
  const World& input;
  std::function<minihost::Frame()> render;
};

// Every setting of the plan over the controls of DrawingControls() with narrower
// rectangles, so that what a setting leaves alone draws a chain. Output rows carry padding, which
// the sweep's judges do not read: the buffer checks judge what lies outside the picture.
void Sweep(Host& host, const SweepPlan& plan, const std::function<void(const SweepRender&)>& judge);

}  // namespace boxwander::validate
