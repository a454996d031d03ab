/*
 * Renders one frame on plain buffers. The output first gets a copy of the input or is cleared;
 * then, when a mask path is given and Time is strictly between 0 and 1, the path is walked into a
 * chain of placed rectangles, and the part that Time and Mode leave visible is drawn.
 * MakeRenderFrame gathers into one RenderFrame what the walk and the drawing share: the DrawFrame
 * with its edge values computed once, two seeded generators, the coverage map and an empty chain.
 * RunPathWalk fills frame.chain and RevealChain draws it, so they run in that order on the same
 * frame. ComputeChain runs only the walk, on a layer with no pixels.
 */
#include "render/render_core.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "common/truncate.h"
#include "draw/color.h"
#include "geometry/path_walk.h"

namespace boxwander {
namespace {

// seed + 100 as a 32-bit sum that wraps instead of overflowing.
std::int32_t RatioSeed(std::int32_t seed) {
  // Adding in unsigned makes a large seed wrap instead of overflowing: 2147483600 gives
  // −2147483596.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(seed) + 100u);
}

// The output's starting content: a copy of the input, or transparent black.
void StartOutput(const PreRenderData& settings, PixelFormat format, const ImageView& input,
                 const ImageView& output) {
  const std::size_t bpp = static_cast<std::size_t>(BytesPerPixel(format));
  auto* out = static_cast<unsigned char*>(output.pixels);
  const auto* in = static_cast<const unsigned char*>(input.pixels);
  // A clear writes at most one row stride of pixels, and a negative width is clamped to zero
  // below.
  const std::int32_t out_width = std::min(output.width, output.row_pixels);
  // Rows without gaps between them go as one block: a copy that large may bypass the
  // caches, which row-sized copies cannot.
  if (settings.on_original != 0 && input.row_pixels == input.width &&
      output.row_pixels == input.width && output.height == input.height) {
    std::memcpy(
        out, in,
        static_cast<std::size_t>(input.width) * static_cast<std::size_t>(input.height) * bpp);
    return;
  }
  // Row offsets are computed in 64 bits, because y × row_pixels × bpp passes 2^31 once an image
  // passes 2 GiB.
  for (std::int64_t y = 0; y < output.height; ++y) {
    unsigned char* row = out + y * output.row_pixels * static_cast<std::int64_t>(bpp);
    if (settings.on_original != 0) {
      // A copy writes input.width pixels per row, while a clear writes out_width.
      std::memcpy(row, in + y * input.row_pixels * static_cast<std::int64_t>(bpp),
                  static_cast<std::size_t>(input.width) * bpp);
    } else {
      std::memset(row, 0, static_cast<std::size_t>(std::max(out_width, 0)) * bpp);
    }
  }
}

RandomGenerator GeneratorForRender(std::int32_t seed) noexcept {
  RandomGenerator rng;
  SeedForRender(rng, seed);
  return rng;
}

}  // namespace

bool BuffersFit(const ImageView& input, const ImageView& output) {
  return input.width >= 0 && input.height >= 0 && input.row_pixels >= input.width &&
         output.row_pixels >= input.width && output.height == input.height &&
         (input.pixels != nullptr || input.width == 0 || input.height == 0) &&
         (output.pixels != nullptr || input.width == 0 || input.height == 0);
}

DrawFrame MakeDrawFrame(const PreRenderData& settings, PixelFormat format, const ImageView& input,
                        const ImageView& output, const HostMath& math) {
  return {.format = format,
          .width = input.width,
          .height = input.height,
          .in_row_pixels = input.row_pixels,
          .out_row_pixels = output.row_pixels,
          .in_pixels = input.pixels,
          .out_pixels = output.pixels,
          .edge_mode = settings.edge_mode,
          .edge_color = settings.edge_color,
          .edge_color16 = Color8To16(settings.edge_color),
          .edge_color_float = Color8ToFloat(settings.edge_color),
          .edge_gain = math.Pow(2.0, settings.edge_brightness) - 1.0,
          .edge_inset = SaturatingAdd(settings.edge_thickness, -1),
          .invert = settings.invert};
}

RenderFrame MakeRenderFrame(const PreRenderData& settings, PixelFormat format,
                            const ImageView& input, const ImageView& output, CoverageMap* coverage,
                            const HostMath& math) {
  return {.settings = &settings,
          .draw = MakeDrawFrame(settings, format, input, output, math),
          .pixel_count = static_cast<std::int64_t>(input.width) * input.height,
          .coverage = coverage,
          .width_rng = GeneratorForRender(settings.seed),
          .ratio_rng = GeneratorForRender(RatioSeed(settings.seed)),
          .math = math,
          .chain = {}};
}

ErrorCode RunPathWalk(RenderFrame& frame, MaskPath& path, ErrorCode error) {
  return WalkPath(path, ChainSettingsOf(*frame.settings, frame.math), frame.draw.width,
                  frame.draw.height, frame.coverage, frame.width_rng, frame.ratio_rng, frame.chain,
                  error);
}

ErrorCode RevealChain(const RenderFrame& frame, const ProgressFn& progress) {
  return DrawVisibleRects(frame.draw, frame.chain, frame.settings->mode, frame.settings->time,
                          progress);
}

ErrorCode RenderOnBuffers(const PreRenderData& settings, PixelFormat format, const ImageView& input,
                          const ImageView& output, MaskPath* path, const ProgressFn& progress) {
  // Checked before anything is written, so mismatched buffers leave the output untouched.
  if (!BuffersFit(input, output)) {
    return kErrMismatchedBuffers;
  }
  StartOutput(settings, format, input, output);
  // This runs after StartOutput, so a frame with no mask or with Time at 0 or 1 still gets its
  // copy or clear.
  if (path == nullptr || NothingToDraw(settings)) {
    return kErrNone;
  }
  // Allocation failures in the coverage map, the chain or the drawing become kErrOutOfMemory.
  try {
    CoverageMap coverage;
    RenderFrame frame = MakeRenderFrame(settings, format, input, output, &coverage);
    const ErrorCode error = RunPathWalk(frame, *path, kErrNone);
    if (error != kErrNone) {
      return error;
    }
    return RevealChain(frame, progress);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
}

PlacedChain ComputeChain(const PreRenderData& settings, std::int32_t width, std::int32_t height,
                         MaskPath& path) {
  // No pixels are touched, because only the walk runs; the k8 format merely fills the DrawFrame.
  const ImageView layer{nullptr, width, height, width};
  CoverageMap coverage;
  RenderFrame frame = MakeRenderFrame(settings, PixelFormat::k8, layer, layer, &coverage);
  PlacedChain placed;
  placed.error = RunPathWalk(frame, path, kErrNone);
  // The chain is moved out even on error, so it keeps the rectangles placed before the failure.
  placed.chain = std::move(frame.chain);
  return placed;
}

}  // namespace boxwander
