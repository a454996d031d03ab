#pragma once

#include <string>

#include "cli/preview/preview_state.h"

namespace boxwander::cli::preview {

// What the preview was started with that a render command repeats.
struct CommandContext {
  std::string input;     // as the user gave it
  std::string module;    // empty: beside the tool
  std::string depth;     // empty: the input file's
  std::string path;      // --path as the user gave it; empty: none
  std::string pathMask;  // the mask --path gave, as WriteMaskTrackJson writes it
  FrameList frames;
  std::int32_t fps = 24;
};

struct RenderLine {
  std::string text;
  // The mask is not exact as path data: the command reads it from maskFile, which the
  // page saves.
  bool needsMaskFile = false;
};

inline constexpr char kMaskFile[] = "mask.json";

// The `boxwander render` command that renders the state over the context's frames to
// `output` (which needs the frame number for more than one frame): controls away from
// `declared`, the values the module declares (the render command keeps those), sliders'
// keyframes as VALUE@FRAME,...; the mask as --path gave it while it is unchanged, else as
// path data when it does not move and reads back exactly, else @mask.json (its keyframes);
// the frames, frame rate and downsampling. Arguments are quoted for a POSIX shell.
RenderLine RenderCommandLine(const PreviewState& state, const CommandContext& context,
                             const std::string& output, const AnimatedControls& declared);

// The output the page's command names: preview.png, or preview.####.png for a range.
std::string CommandOutput(const CommandContext& context);

// One argument quoted for a POSIX shell, left bare when that is safe.
std::string ShellQuote(const std::string& argument);

}  // namespace boxwander::cli::preview
