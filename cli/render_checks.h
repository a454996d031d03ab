#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "cli/common/cli_error.h"
#include "cli/controls/controls.h"
#include "cli/controls/frame_list.h"
#include "cli/io/image.h"
#include "cli/io/image_io.h"
#include "cli/io/plate.h"
#include "cli/paths/animated_mask.h"
#include "cli/render_command.h"

namespace boxwander::cli {

// "8-bit", "16-bit" or "float".
const char* DepthText(PixelFormat depth) noexcept;

// The mask of every frame of the range (--path, placed by --mask-transform and moved into
// the coordinates of the first input's plate), refused when it cannot be read or is too
// long to walk on one of the frames. `plate` is the first input's header.
AnimatedMask LoadCheckedMask(const RenderArguments& arguments, const FrameList& frames,
                             const PlateHeader& plate);

// What a render run is, checked.
struct CheckedRun {
  AnimatedMask mask;
  PlateHeader plate;                    // the first input's
  PixelFormat depth = PixelFormat::k8;  // the render's, known when the first frame was tried
};

// Everything `render` refuses before its first frame, in one place for a run and for
// `render --check`, the first problem found refusing the run: the names the options give
// (output formats, outputs that are each other or an input), the header of every input
// picture of the range (it opens, its declared size is within the limit, a sequence keeps
// the first frame's size), the mask of every frame, and every output's folder. Notes on the
// mask's placement are told here. With `tryFirstFrame`, the first frame's input is decoded
// and the module set up with the controls and mask, as every worker will be: a run handing
// frames to workers, or a check that renders nothing.
CheckedRun CheckRun(const RenderArguments& arguments, const FrameList& frames,
                    const ReadOptions& reading, const PlateReading& plateReading,
                    const AnimatedControls& controls, bool tryFirstFrame);

}  // namespace boxwander::cli
