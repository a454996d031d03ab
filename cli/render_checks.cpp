#include "cli/render_checks.h"

#include <cstdio>
#include <optional>

#include "cli/input_sequence.h"
#include "cli/module_session.h"
#include "cli/output_folders.h"
#include "cli/paths/mask_placement.h"
#include "cli/paths/svg_transform.h"
#include "cli/run_files.h"

namespace boxwander::cli {
namespace {

// Refuses, before any frame renders, a mask too long to walk on any frame of the run.
void CheckWalkableOnEveryFrame(const AnimatedMask& mask, const RenderArguments& a,
                               const FrameList& frames) {
  for (const std::int32_t frame : mask.animated() ? frames : FrameList(frames.first())) {
    try {
      CheckWalkable(mask.at(frame), a.downsample);
    } catch (const CliError& e) {
      throw CliError(std::string("--path: ") +
                     (mask.animated() ? "frame " + std::to_string(frame) + ": " : "") + e.what());
    }
  }
}

// Where the mask lies against the picture, told once by the process the user started.
void TellMaskPlacement(const RenderArguments& a, const FrameList& frames, const AnimatedMask& mask,
                       std::int32_t width, std::int32_t height) {
  if (a.worker)
    return;
  try {
    for (const std::string& line :
         MaskPlacementNotes(a.path, mask, frames, width, height, !a.maskTransform.empty()))
      std::fprintf(stderr, "boxwander: note: %s\n", line.c_str());
  } catch (const CliError& e) {
    throw CliError(std::string("--path: ") + e.what());
  }
}

}  // namespace

const char* DepthText(PixelFormat depth) noexcept {
  static constexpr const char* kNames[] = {"8-bit", "16-bit", "float"};
  return kNames[static_cast<int>(depth)];
}

AnimatedMask LoadCheckedMask(const RenderArguments& a, const FrameList& frames,
                             const PlateHeader& plate) {
  // Checked first: a malformed option is refused before any file is read.
  std::optional<Affine> placement;
  if (!a.maskTransform.empty())
    placement = ParseMaskTransform(a.maskTransform);
  AnimatedMask mask = [&] {
    try {
      std::string note;
      AnimatedMask loaded = LoadAnimatedMask(a.path, frames, &note);
      // Said once, by the process the user started.
      if (!note.empty() && !a.worker)
        std::fprintf(stderr, "boxwander: note: %s\n", note.c_str());
      return loaded;
    } catch (const CliError& e) {
      throw CliError(std::string("--path: ") + e.what());
    }
  }();
  // Mask coordinates are the plate's: the layer starts at the display window's corner.
  if (plate.originX != 0 || plate.originY != 0)
    placement = Translation(-plate.originX, -plate.originY) * placement.value_or(Affine{});
  if (placement)
    mask.place(*placement);
  CheckWalkableOnEveryFrame(mask, a, frames);
  return mask;
}

CheckedRun CheckRun(const RenderArguments& a, const FrameList& frames, const ReadOptions& reading,
                    const PlateReading& plateReading, const AnimatedControls& controls,
                    bool tryFirstFrame) {
  const std::string module = FindModule(a.module);
  // What the command line names: refused whatever the files hold. A format that cannot be
  // written fails every frame.
  CheckImageFormat(FrameFileName(a.output, frames.first()));
  CheckRunFiles({frames, a.input, a.path, module, a.output, a.rectsJson});
  // What a frame reads and writes.
  if (HasFrameNumber(a.input))
    CheckInputSequence(a.input, frames, reading);
  const PlateHeader plate = ReadPlateHeader(FrameFileName(a.input, frames.first()), plateReading);
  // The mask is placed on the first input's plate, so it is read once that is known good.
  CheckedRun run{LoadCheckedMask(a, frames, plate), plate};
  CheckOutputsWritable("-o/--output", a.output, frames);
  if (!a.rectsJson.empty())
    CheckOutputsWritable("--rects-json", a.rectsJson, frames);
  // The mask's units are the layer's at full resolution, whatever --downsample renders.
  TellMaskPlacement(a, frames, run.mask, plate.width, plate.height);
  if (tryFirstFrame) {
    run.depth = ReadInputFrame(a.input, frames.first(), reading).format();
    const ModuleSession trial(module, controls, AnimatedMask(run.mask),
                              static_cast<std::uint32_t>(a.fps));
  }
  return run;
}

}  // namespace boxwander::cli
