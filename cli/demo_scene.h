#pragma once

#include "cli/controls/controls.h"

namespace boxwander::cli {

// The built-in scene's mask: a wave across the demo picture and back in a loop.
inline constexpr char kDemoPath[] =
    "M 16 140 C 60 20 110 20 140 90 S 210 170 250 100 S 300 20 304 60 "
    "A 40 30 0 1 1 230 40";

// The control values of the built-in scene, as the options take them, at Time 50 % (the
// whole chain). Chosen so that the chain and its edge band read at a glance: a dark band a
// few pixels wide, drawn over the picture. The module's declared values (a 1-pixel band as
// bright as the inside, over transparent black) stay what stored projects rely on.
ControlTexts DemoControls();

}  // namespace boxwander::cli
