#pragma once

#include <string>
#include <vector>

#include "cli/controls/controls.h"

namespace boxwander::cli {

// A line for each control given that the Edge Mode in force (given, or the declared
// default) leaves without effect: Edge Color outside Edge Mode color, Edge Brightness in
// it. The user who set one most likely meant the other mode.
std::vector<std::string> UnusedControlWarnings(const AnimatedControls& given);

}  // namespace boxwander::cli
