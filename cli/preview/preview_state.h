#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "cli/controls/controls.h"
#include "cli/controls/frame_list.h"
#include "cli/controls/frame_name.h"
#include "minihost/shapes/mask_shape.h"
#include "minihost/shapes/mask_track.h"

namespace boxwander::cli::preview {

// How the page shows float pictures: through the sRGB view transform (linear light encoded
// for the screen), or their raw values. 8- and 16-bit pictures are shown as they are.
enum class DisplayView { kSrgb, kRaw };

// What the page shows: every control over time (all set; sliders may hold keyframes), the
// mask over time, the frame shown, the preview resolution and the view of float pictures.
struct PreviewState {
  AnimatedControls controls;
  shapes::MaskTrack mask{shapes::MaskShape{}};
  std::int32_t frame = 0;
  std::int32_t downsample = 1;
  DisplayView view = DisplayView::kSrgb;
};

// The page's request body:
//   {"controls": {"time": 35, "max-width": [[0, 20], [12, 60]], "mode": "continuous",
//                 "edge-color": "#ff202020", "invert": true, ...},
//    "mask": {"v": ..., "i": ..., "o": ..., "c": ...} or {"keyframes": [...]},
//    "frame": 12, "downsample": 1, "view": "srgb"}
// Controls are named by the tool's options with the values the options take (numbers as
// JSON numbers, a slider's keyframes as [frame, value] pairs, flags as true/false); controls
// left out keep their value in `declared`, the values the module declares. The mask takes
// the JSON mask forms a --path file takes. The frame must lie in `frames` (when left out:
// the first). Every value is checked as the command line checks it. Other keys of the body
// are left to the caller. Throws CliError naming what is wrong.
PreviewState ParseState(const nlohmann::json& body, const AnimatedControls& declared,
                        const FrameList& frames = {});
// Parses the text first; refuses anything that is not a JSON object.
nlohmann::json ParseBody(std::string_view text);

// The state in the same form.
nlohmann::json StateJson(const PreviewState& state);

// "srgb" or "raw"; throws CliError otherwise.
DisplayView ParseView(std::string_view text);

// 1, 2 or 4, as the page offers; throws CliError otherwise.
std::int32_t CheckDownsample(std::int64_t factor);

}  // namespace boxwander::cli::preview
