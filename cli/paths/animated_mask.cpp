/*
 * Gives the mask of any frame of a run and builds it from the --path argument. LoadAnimatedMask
 * chooses between a single mask (path data or one file), a keyframed JSON track, and a set of
 * per-frame files read up front into a map. AnimatedMask::at then takes the frame's shape from the
 * map or the track and applies the optional placement last.
 */
#include "cli/paths/animated_mask.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "cli/common/cli_error.h"
#include "cli/paths/mask_json.h"
#include "cli/paths/path_source.h"

namespace boxwander::cli {

shapes::MaskShape AnimatedMask::at(std::int32_t frame) const {
  return placement_ ? TransformShape(unplaced(frame), *placement_) : unplaced(frame);
}

shapes::MaskShape AnimatedMask::unplaced(std::int32_t frame) const {
  if (frames_.empty())
    return track_.at(frame);
  // lower_bound finds the first key at or after the frame. With keys 10 and 20: frame 25 reaches
  // end and takes 20's mask, frame 5 lands on begin and takes 10's, and frame 15 takes the earlier
  // key 10.
  const auto next = frames_.lower_bound(frame);
  if (next == frames_.end())
    return std::prev(next)->second;
  if (next->first == frame || next == frames_.begin())
    return next->second;
  return std::prev(next)->second;
}

namespace {

bool IsJson(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".json";
}

// One file's mask at `frame`: a keyframed JSON mask is evaluated there.
shapes::MaskShape MaskAtFrame(const std::string& path, std::int32_t frame) {
  // A file that is not JSON goes back through LoadMaskShape with the '@' restored, the form the
  // argument itself had.
  if (!IsJson(path))
    return LoadMaskShape("@" + path);
  const std::string text = ReadTextFile(path);
  try {
    return ParseMaskTrackJson(text).at(frame);
  } catch (const CliError& e) {
    throw CliError(path + ": " + e.what());
  }
}

}  // namespace

AnimatedMask LoadAnimatedMask(std::string_view argument, const FrameList& frames,
                              std::string* note) {
  if (argument.empty() || argument.front() != '@')
    return AnimatedMask(shapes::MaskTrack(LoadMaskShape(argument, note)));
  // An SVG file's pick stands after the name and holds for every frame's file.
  const auto [pattern, pick] = SplitSvgPick(argument.substr(1));
  // With a frame number in the name, one file per requested frame is read now, so a missing or bad
  // file fails before any frame renders; a keyframed JSON file is evaluated at its own frame.
  if (HasFrameNumber(pattern)) {
    std::map<std::int32_t, shapes::MaskShape> masks;
    for (const std::int32_t frame : frames) {
      const std::string file = FrameFileName(pattern, frame);
      masks.emplace(frame, MaskAtFrame(pick ? file + "#" + *pick : file, frame));
    }
    return AnimatedMask(std::move(masks));
  }
  // Without a frame number, a non-JSON file is loaded as one still mask from the whole argument,
  // pick included.
  if (!IsJson(pattern))
    return AnimatedMask(shapes::MaskTrack(LoadMaskShape(argument, note)));
  const std::string text = ReadTextFile(pattern);
  try {
    return AnimatedMask(ParseMaskTrackJson(text));
  } catch (const CliError& e) {
    throw CliError(pattern + ": " + e.what());
  }
}

}  // namespace boxwander::cli
