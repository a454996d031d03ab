/*
 * Produces warnings about where a mask lands relative to the picture, and parses --mask-transform.
 * MaskPlacementNotes adds the size note from SizeNote only when no placement was given, then
 * evaluates the mask at each frame, or just the first when it is still, and counts the frames
 * whose shape lies wholly outside width x height. ParseMaskTransform prefixes the SVG transform
 * parser's errors with the option's name.
 */
#include "cli/paths/mask_placement.h"

#include <cctype>
#include <filesystem>

#include "cli/common/cli_error.h"
#include "cli/common/number_text.h"
#include "cli/paths/path_source.h"
#include "cli/paths/svg_drawing.h"
#include "minihost/shapes/shape_measure.h"

namespace boxwander::cli {
namespace {

std::string Size(double width, double height) {
  return ShownReal(width) + " x " + ShownReal(height);
}

// The note on an SVG file's size, or "".
std::string SizeNote(std::string_view pathArgument, const FrameList& frames, std::int32_t width,
                     std::int32_t height) {
  if (pathArgument.empty() || pathArgument.front() != '@')
    return "";
  const auto [pattern, pick] = SplitSvgPick(pathArgument.substr(1));
  // The extension is lowercased so ".SVG" counts too; only SVG files get a size note.
  std::string extension = std::filesystem::path(pattern).extension().string();
  for (char& c : extension)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension != ".svg")
    return "";
  // For a per-frame pattern only the first frame's file is read, parsed here again apart from the
  // mask already loaded.
  const std::string file = FrameFileName(pattern, frames.first());
  const SvgViewport layer = ReadSvgDrawing(ReadTextFile(file)).layer;
  // A document without a size is drawn in layer pixels as it stands: nothing to compare.
  if ((layer.width == 0.0 && layer.height == 0.0) ||
      (layer.width == width && layer.height == height)) {
    return "";
  }
  return file + " is " + Size(layer.width, layer.height) + ", the layer is " + Size(width, height) +
         "; its units are layer pixels";
}

}  // namespace

std::vector<std::string> MaskPlacementNotes(std::string_view pathArgument, const AnimatedMask& mask,
                                            const FrameList& frames, std::int32_t width,
                                            std::int32_t height, bool placed) {
  std::vector<std::string> notes;
  if (!placed) {
    if (std::string size = SizeNote(pathArgument, frames, width, height); !size.empty())
      notes.push_back(std::move(size));
  }
  std::int64_t outside = 0;
  std::int32_t firstOutside = 0;
  // A still mask is checked once and counted as one frame, so when it lies outside the note says
  // "nothing is drawn" rather than giving a frame count.
  const std::int64_t count = mask.animated() ? frames.count() : 1;
  for (const std::int32_t frame : mask.animated() ? frames : FrameList(frames.first())) {
    const shapes::MaskShape shape = mask.at(frame);
    // An empty shape never counts as outside, so masks with no vertices give no note.
    if (!shape.vertices.empty() && shapes::WhollyOutside(shape, width, height)) {
      // The post-increment compares the old count, so firstOutside keeps the first outside frame
      // in the run's order.
      if (outside++ == 0)
        firstOutside = frame;
    }
  }
  const std::string where = "the mask lies wholly outside the " + Size(width, height) + " picture";
  if (outside == count) {
    notes.push_back(where + "; nothing is drawn");
  } else if (outside > 0) {
    notes.push_back(where + " in " + std::to_string(outside) + " of " + CountText(count, "frame") +
                    " (first " + std::to_string(firstOutside) + "); nothing is drawn there");
  }
  return notes;
}

Affine ParseMaskTransform(std::string_view text) {
  try {
    return ParseTransformList(text);
  } catch (const CliError& e) {
    throw CliError(std::string("--mask-transform: ") + e.what());
  }
}

}  // namespace boxwander::cli
