#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/controls/controls.h"
#include "cli/controls/frame_list.h"
#include "cli/controls/frame_name.h"
#include "cli/io/declared_size.h"

namespace boxwander::cli {

// The render command's arguments as typed, so that worker processes get the very same.
// Controls not given keep the effect's defaults.
struct RenderArguments {
  std::string input;  // a frame number field (####, @@@@, %04d) takes the frame number
  std::string output;
  std::string path;
  std::string maskTransform;  // an SVG transform list placing the mask, in layer pixels
  std::string module;
  std::string rectsJson;
  std::string frames = "0";  // as --frames takes it: 1001-1100x2,1200
  std::string depth;         // 8, 16, half or 32
  std::string compression;   // empty: the input's
  std::string layer;         // empty: R, G, B or the file's first layer
  std::int32_t fps = 24;
  std::int32_t downsample = 1;
  std::int32_t jobs = 0;                       // 0: the CPUs this process may run on
  std::int64_t maxPixels = kDefaultMaxPixels;  // the most pixels an input may declare
  std::string progress = "auto";               // auto, bar, lines or none
  bool quiet = false;
  bool verbose = false;    // say how the frames are shared out
  bool keepGoing = false;  // render every frame that can be, then list those that failed
  bool worker = false;     // report progress to the parent on stdout instead of drawing a bar
  bool check = false;      // check everything the run reads and writes; render nothing

  ControlTexts controls;  // by control, as typed
};

// Renders the frames; errors are one line on stderr. Returns the exit status.
int RunRender(const RenderArguments& arguments);

// The command line of a worker that renders `frames` of the same job.
std::vector<std::string> WorkerArguments(const RenderArguments& arguments, const FrameList& frames);

}  // namespace boxwander::cli
