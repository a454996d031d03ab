#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "cli/controls/frame_list.h"
#include "cli/controls/frame_name.h"
#include "cli/paths/svg_transform.h"
#include "minihost/shapes/mask_shape.h"
#include "minihost/shapes/mask_track.h"

namespace boxwander::cli {

// The mask of every frame of a run: one mask (a JSON mask may hold keyframes), or a file per
// frame.
class AnimatedMask {
 public:
  explicit AnimatedMask(shapes::MaskTrack track) : track_(std::move(track)) {}
  // Frame by frame; a frame outside the map takes the nearest one's mask.
  explicit AnimatedMask(std::map<std::int32_t, shapes::MaskShape> frames)
      : track_(shapes::MaskShape{}), frames_(std::move(frames)) {}

  // The mask at the frame, placed (see place).
  shapes::MaskShape at(std::int32_t frame) const;
  // Whether the mask can differ from frame to frame.
  bool animated() const noexcept { return !frames_.empty() || track_.animated(); }
  // Moves every frame's mask by `placement`, in layer pixels, after whatever placed it in
  // its file. Placing the interpolated mask is placing its keyframes: an affine map keeps
  // the straight-line motion between them.
  void place(const Affine& placement) noexcept { placement_ = placement; }
  // The keyframed (or still) mask as its file gives it, before any placement; null when each
  // frame has a mask of its own.
  const shapes::MaskTrack* track() const noexcept { return frames_.empty() ? &track_ : nullptr; }

 private:
  shapes::MaskShape unplaced(std::int32_t frame) const;

  shapes::MaskTrack track_;
  std::map<std::int32_t, shapes::MaskShape> frames_;
  std::optional<Affine> placement_;
};

// The --path argument for the frames of a run: what LoadMaskShape reads, a .json mask with
// keyframes, or @FILE with the frame number in its name (FrameFileName), one mask file per frame
// (each file read here, before any frame renders); an SVG file's #PICK holds for every frame's
// file. Throws CliError naming the file. `note` receives LoadMaskShape's note for a single mask
// file.
AnimatedMask LoadAnimatedMask(std::string_view argument, const FrameList& frames,
                              std::string* note = nullptr);

}  // namespace boxwander::cli
