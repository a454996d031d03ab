#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/controls/frame_list.h"
#include "cli/controls/frame_name.h"
#include "cli/paths/animated_mask.h"

namespace boxwander::cli {

// What the user may not see coming about where the mask lies, one line each, for the
// picture of width x height (full resolution):
//   "mask.svg is 128 x 128, the layer is 1920 x 1080; its units are layer pixels"
// when --path names an SVG file (a file per frame: the first frame's) whose size is not
// the picture's and `placed` is false (no --mask-transform), and
//   "the mask lies wholly outside the 1920 x 1080 picture; nothing is drawn"
// when no frame's mask comes near the picture ("... in 3 of 10 frames (first 4); nothing
// is drawn there" when some do). Reads the SVG file again for its size; throws CliError as
// the mask's own loading does.
std::vector<std::string> MaskPlacementNotes(std::string_view pathArgument, const AnimatedMask& mask,
                                            const FrameList& frames, std::int32_t width,
                                            std::int32_t height, bool placed);

// --mask-transform: an SVG transform list ("translate(40,30) scale(2)"), applied in layer
// pixels. Throws CliError naming the option and where the text goes wrong.
Affine ParseMaskTransform(std::string_view text);

}  // namespace boxwander::cli
