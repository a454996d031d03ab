#pragma once

#include <string>

#include "cli/controls/frame_range.h"
#include "cli/io/image_io.h"

namespace boxwander::cli {

// An INPUT with a run of '#' names one picture per frame. Every one of the range must exist
// and have the size of the first: checked from the files' headers before any frame renders.
// Each header's declared size is checked as reading will check it. Throws CliError naming
// the missing, differing or oversized file.
void CheckInputSequence(const std::string& pattern, FrameRange frames, const ReadOptions& reading);

}  // namespace boxwander::cli
