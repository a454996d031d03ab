#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/controls/frame_list.h"
#include "cli/controls/frame_name.h"
#include "cli/io/image_io.h"

namespace boxwander::cli {

// An INPUT with the frame number in its name names one picture per frame. The picture of
// every frame of the list must exist and have the size of the first: checked from the
// files' headers before any frame renders.
// Each header's declared size is checked as reading will check it. Throws CliError naming
// the missing, differing or oversized file.
void CheckInputSequence(const std::string& pattern, const FrameList& frames,
                        const ReadOptions& reading);

// The input picture of a frame: INPUT itself, or with a frame number the frame's own file,
// read as ReadImage reads it.
Image ReadInputFrame(const std::string& pattern, std::int32_t frame, const ReadOptions& reading,
                     AlphaStorage* stored = nullptr);

}  // namespace boxwander::cli
