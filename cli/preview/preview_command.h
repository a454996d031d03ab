#pragma once

#include <cstdint>
#include <string>

#include "cli/controls/controls.h"
#include "cli/io/declared_size.h"

namespace boxwander::cli::preview {

// The preview command's arguments as typed. Controls are given as the render command takes
// them; controls not given keep the effect's defaults.
struct PreviewArguments {
  std::string input;          // ####, @@@@ or %04d takes the frame number
  std::string path;           // empty: a wave across the picture
  std::string maskTransform;  // an SVG transform list placing the start mask, in layer pixels
  std::string frames = "0";
  std::string module;
  std::string depth;
  std::int32_t port = 0;  // 0: a free one
  std::int32_t downsample = 1;
  std::int32_t fps = 24;
  std::int64_t maxPixels = kDefaultMaxPixels;  // the most pixels the input may declare
  double renderDeadline = 5.0;                 // seconds a render may take before it is stopped
  ControlTexts controls;                       // by control, as typed
};

// Serves the live preview page on 127.0.0.1 until SIGINT or SIGTERM; the address is one
// line on stdout. Errors before serving are one line on stderr. Returns the exit status.
int RunPreview(const PreviewArguments& arguments);

}  // namespace boxwander::cli::preview
