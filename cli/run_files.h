#pragma once

#include <string>

#include "cli/controls/frame_list.h"
#include "cli/controls/frame_name.h"

namespace boxwander::cli {

// The files one render run reads and writes, as given: ####, @@@@ or %04d takes the frame number.
struct RunFiles {
  FrameList frames;
  std::string input;      // the input picture(s)
  std::string mask;       // the --path argument: @FILE names a mask file (or one per frame)
  std::string module;     // the module's file
  std::string output;     // the output picture(s)
  std::string rectsJson;  // the chain JSON (empty: none)
};

// Refuses, before anything renders, two outputs of the run that are the same file, and an
// output that is one of the run's inputs: one written file would replace another, or an
// input a later frame still needs. The same file: the same path once made absolute and its
// links resolved, or the same device and inode (a hard link). The one exception is today's
// in-place edit: the output picture of a single-frame run may be its own input picture,
// which is read whole before the finished picture replaces it. Throws CliError naming the
// output and what else it is.
void CheckRunFiles(const RunFiles& files);

}  // namespace boxwander::cli
