#pragma once

#include <OpenImageIO/imageio.h>

#include <string>
#include <vector>

#include "cli/io/plate.h"

namespace boxwander::cli {

// One channel of a part laid out anew: its name and sample type, and where its values come
// from: channel `source` of the part as it was (converted to the type), or `fill` (a value
// in units where 1 is full scale) where there is none.
struct ChannelPlan {
  std::string name;
  OIIO::TypeDesc type;
  int source = -1;
  float fill = 0.0f;
};

// The data window of a part.
OIIO::ROI DataWindow(const OIIO::ImageSpec& spec);

// Lays the part out over the data window `window` with the channels `plan` lists, in that
// order, keeping its display window and every attribute. Pixels of the old data window
// keep their values; pixels outside it hold zero in every channel, as outside a data
// window. Throws std::bad_alloc.
void Reframe(PlatePart& part, const OIIO::ROI& window, const std::vector<ChannelPlan>& plan);

}  // namespace boxwander::cli
