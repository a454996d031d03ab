#pragma once

#include <string>

#include "cli/controls/frame_list.h"

namespace boxwander::cli {

// Refuses, before any frame renders and without creating anything, an output name of the
// range that could not be written: its folder is missing and cannot be made (a file stands
// in its way, or the nearest existing folder is not writable), the folder exists but is not
// writable (permissions, a read-only file system). Each folder is checked once, however
// many frames it holds. Throws CliError naming `option`, the file and the reason.
void CheckOutputsWritable(const std::string& option, const std::string& pattern,
                          const FrameList& frames);

}  // namespace boxwander::cli
