#pragma once

#include <cstdint>

#include "common/error_code.h"
#include "draw/reveal.h"
#include "geometry/mask_path.h"
#include "render/pre_render_data.h"
#include "render/render_frame.h"

namespace boxwander {

// A borrowed image: pixels of the view's format, row stride in pixels.
struct ImageView {
  void* pixels = nullptr;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t row_pixels = 0;
};

// Whether the output can take a render of the input: a size that is not negative, rows at
// least as long as the input is wide, the same height, and pixels unless the input is
// empty.
bool BuffersFit(const ImageView& input, const ImageView& output);

// What drawing reads: the two buffers (the input's size bounds everything) and the
// drawing values (edge_gain, edge_color16, edge_color_float, edge_inset) worked out from
// settings with math.
DrawFrame MakeDrawFrame(const PreRenderData& settings, PixelFormat format, const ImageView& input,
                        const ImageView& output, const HostMath& math = {});

// The frame of one render: the drawing's values, width_rng seeded with seed and ratio_rng
// with seed + 100, the walk's working memory and the math it computes with. The chain is
// empty.
RenderFrame MakeRenderFrame(const PreRenderData& settings, PixelFormat format,
                            const ImageView& input, const ImageView& output, CoverageMap* coverage,
                            const HostMath& math = {});

// Walks the path into frame.chain, with frame.coverage as working memory. Returns the
// walk's error; with error pending nothing is placed.
ErrorCode RunPathWalk(RenderFrame& frame, MaskPath& path, ErrorCode error);

// Draws what the settings' Time and Mode leave visible of frame.chain. Returns 0 or the
// first non-zero progress result.
ErrorCode RevealChain(const RenderFrame& frame, const ProgressFn& progress);

// The whole picture on plain buffers, as a render inside the host would make it: copy or
// clear, then (with a path and a Time strictly between 0 and 1) walk, reveal and draw.
// The output must be at least as large as the input. path may be null (no mask).
// Returns the first error (a path failure or a progress result).
ErrorCode RenderOnBuffers(const PreRenderData& settings, PixelFormat format, const ImageView& input,
                          const ImageView& output, MaskPath* path, const ProgressFn& progress = {});

// The chain a render places on a width x height layer, for tools and tests that show it,
// with the walk's error (the chain then holds what was placed before the failure).
struct PlacedChain {
  Chain chain;
  ErrorCode error = kErrNone;
};
PlacedChain ComputeChain(const PreRenderData& settings, std::int32_t width, std::int32_t height,
                         MaskPath& path);

}  // namespace boxwander
