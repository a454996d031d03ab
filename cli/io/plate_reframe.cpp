/*
 * Builds a new part from a target data window and a channel plan, then replaces the old part with
 * it. Each planned channel is converted from its source over the overlap of the old and new
 * windows, or filled with a constant there. Alpha and Z indices are found again from the plan.
 */
#include "cli/io/plate_reframe.h"

#include <algorithm>

namespace boxwander::cli {

OIIO::ROI DataWindow(const OIIO::ImageSpec& spec) {
  return OIIO::ROI(spec.x, spec.x + spec.width, spec.y, spec.y + spec.height);
}

void Reframe(PlatePart& part, const OIIO::ROI& window, const std::vector<ChannelPlan>& plan) {
  PlatePart next;
  next.spec = part.spec;
  OIIO::ImageSpec& spec = next.spec;
  spec.x = window.xbegin;
  spec.y = window.ybegin;
  spec.width = window.width();
  spec.height = window.height();
  spec.nchannels = static_cast<int>(plan.size());
  spec.channelnames.clear();
  spec.channelformats.clear();
  // Alpha and Z are cleared and found again from the plan, since the old indices may no longer
  // fit.
  spec.alpha_channel = -1;
  spec.z_channel = -1;
  bool mixed = false;
  for (const ChannelPlan& c : plan) {
    spec.channelnames.push_back(c.name);
    spec.channelformats.push_back(c.type);
    mixed = mixed || c.type != plan.front().type;
    if (c.name == "A" || (c.source >= 0 && c.source == part.spec.alpha_channel))
      spec.alpha_channel = static_cast<int>(spec.channelnames.size()) - 1;
    if (c.name == "Z")
      spec.z_channel = static_cast<int>(spec.channelnames.size()) - 1;
  }
  // When every channel shares one type, channelformats is cleared so that `format` alone describes
  // the pixels; otherwise the per-channel list stays.
  spec.format = plan.front().type;
  if (!mixed)
    spec.channelformats.clear();
  next.pixels = PixelBuffer<std::byte>(spec.image_bytes(true), true);

  const OIIO::ROI old = DataWindow(part.spec);
  const OIIO::ROI both = OIIO::roi_intersection(old, window);
  if (both.defined() && both.width() > 0 && both.height() > 0) {
    const auto oldStride = static_cast<OIIO::stride_t>(part.pixelBytes());
    const auto newStride = static_cast<OIIO::stride_t>(next.pixelBytes());
    // Byte length of a whole data-window row, since the copy walks rows of the full window, not
    // only the overlap.
    const OIIO::stride_t oldRow = oldStride * part.spec.width;
    const OIIO::stride_t newRow = newStride * spec.width;
    for (std::size_t c = 0; c < plan.size(); ++c) {
      std::byte* to =
          next.pixel(both.xbegin, both.ybegin) + next.channelOffset(static_cast<int>(c));
      if (plan[c].source >= 0) {
        const std::byte* from =
            part.pixel(both.xbegin, both.ybegin) + part.channelOffset(plan[c].source);
        // One channel at a time, with the pixel stride as x stride, converting the old sample type
        // to the planned type.
        OIIO::convert_image(1, both.width(), both.height(), 1, from,
                            part.spec.channelformat(plan[c].source), oldStride, oldRow,
                            OIIO::AutoStride, to, plan[c].type, newStride, newRow,
                            OIIO::AutoStride);
      } else if (plan[c].fill != 0.0f) {
        // A source x stride of 0 repeats the single fill value for every pixel of the overlap
        // only; pixels outside it are not filled.
        OIIO::convert_image(1, both.width(), both.height(), 1, &plan[c].fill, OIIO::TypeFloat, 0, 0,
                            0, to, plan[c].type, newStride, newRow, OIIO::AutoStride);
      }
    }
  }
  // The old part is replaced only after the new buffer is fully built.
  part = std::move(next);
}

}  // namespace boxwander::cli
