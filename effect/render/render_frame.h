#pragma once

#include <cstdint>

#include "common/host_math.h"
#include "draw/draw_frame.h"
#include "geometry/chain.h"
#include "geometry/coverage_map.h"
#include "geometry/random_generator.h"
#include "render/pre_render_data.h"

namespace boxwander {

// The values of one render handed from the frame to the walk and the drawing, built once
// (MakeRenderFrame). Only the walk writes to it: it fills chain, with coverage as its
// working memory. Buffers, settings and the map are borrowed.
struct RenderFrame {
  const PreRenderData* settings = nullptr;
  // Both buffers with their depth, size and strides, and the drawing values derived once
  // from settings (edge_color16, edge_color_float, edge_gain, edge_inset).
  DrawFrame draw;
  std::int64_t pixel_count = 0;     // width * height, in 64 bits
  CoverageMap* coverage = nullptr;  // the walk's working memory
  RandomGenerator width_rng;
  RandomGenerator ratio_rng;
  HostMath math;  // the host's pow and hypot, for the edges and the walk
  Chain chain;    // rects, rectCount and halfWidthTotal, filled by the walk
};

}  // namespace boxwander
