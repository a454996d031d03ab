#pragma once

#include "cli/io/plate.h"
#include "render/render_core.h"

namespace boxwander::cli {

// The layer the effect sees, written into `view` (the plate's display window, in `format`):
// straight colour, transparent where the data window does not reach.
void LayerInto(const Plate& plate, PixelFormat format, const ImageView& view);

// The render's result stored back into the plate: where the effect's output equals the
// layer it was given (`input`, as LayerInto wrote it), the plate keeps its own stored
// values bit for bit; every other pixel is the output's, in the plate's alpha convention
// and sample types. The data window grows to take what is drawn outside it, an alpha
// channel is added when the result is not opaque and the layer has none, and a grey layer
// becomes R, G, B when the result is not grey. Throws std::bad_alloc.
void StoreChanges(Plate& plate, PixelFormat format, const ImageView& input,
                  const ImageView& output);

}  // namespace boxwander::cli
