/*
 * Tests the render core on small scenes. MakeRenderFrame is checked for the drawing values,
 * settings pointer and seeded generators it derives from PreRenderData. ComputeChain is checked
 * for the rectangles it places along a straight path. RenderOnBuffers is checked for empty
 * renders, buffers that do not match, progress results and agreement across the three pixel
 * depths. Settings and FrameOf build the inputs, and Image owns padded pixel buffers whose views
 * are handed to RenderOnBuffers.
 */
#include "render/render_core.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "geometry/straight_path.h"

namespace boxwander {
namespace {

// Builds PreRenderData from the controls, turning a path_id of 0 into 1 so that a mask is always
// chosen; the test that needs path_id 0 calls DerivePreRenderData directly.
PreRenderData Settings(ControlValues controls = {}) {
  if (controls.path_id == 0) {
    controls.path_id = 1;
  }
  return DerivePreRenderData(controls, 1, 1);
}

// The frame of a render over a small layer with no pixels: enough for its values.
RenderFrame FrameOf(const PreRenderData& s) {
  // The layer has no pixel pointer: 4 wide, 3 high, 4 pixels to a row. MakeRenderFrame only has to
  // work out values from it, not read pixels.
  const ImageView layer{nullptr, 4, 3, 4};
  return MakeRenderFrame(s, PixelFormat::k8, layer, layer, nullptr);
}

TEST(MakeRenderFrame, WorksOutTheDrawingValuesOncePerRender) {
  const struct {
    double brightness;
    double gain;
  } gains[] = {{0.0, 0.0}, {1.0, 1.0}, {2.0, 3.0}, {10.0, 1023.0}};
  for (const auto& g : gains) {
    ControlValues controls;
    controls.edge_brightness = g.brightness;
    const PreRenderData s = Settings(controls);
    const RenderFrame frame = FrameOf(s);
    EXPECT_EQ(frame.draw.edge_gain, g.gain) << g.brightness;
    // Default controls give no inset and a full-scale white edge colour, where 32768 in 16 bits
    // matches 1.0 in float.
    EXPECT_EQ(frame.draw.edge_inset, 0);
    EXPECT_EQ(frame.draw.edge_color16, (Pixel16{32768, 32768, 32768, 32768}));
    EXPECT_EQ(frame.draw.edge_color_float, (PixelFloat{1.0f, 1.0f, 1.0f, 1.0f}));
  }
}

// The drawing reads its settings from its own values; the reveal reads Mode and Time from
// the record the frame points at.
TEST(MakeRenderFrame, HandsTheRevealAndTheDrawingTheirSettings) {
  ControlValues controls;
  controls.mode = kModeDiscrete2;
  // Time is shifted left 16 bits, so the whole value 30 sits above 16 fraction bits.
  controls.time_fixed = 30 << 16;
  controls.edge_mode = kEdgeModeColor;
  controls.edge_color = {10, 20, 30, 40};
  controls.invert = 1;
  const PreRenderData s = Settings(controls);
  const RenderFrame frame = FrameOf(s);
  // The frame points at the very record it was built from, so that record must outlive the frame.
  ASSERT_EQ(frame.settings, &s);
  EXPECT_EQ(frame.settings->mode, kModeDiscrete2);
  EXPECT_EQ(frame.draw.edge_mode, kEdgeModeColor);
  EXPECT_EQ(frame.draw.edge_color, (Pixel8{10, 20, 30, 40}));
  EXPECT_EQ(frame.draw.invert, 1);
}

TEST(MakeRenderFrame, SeedsBothGeneratorsAndDropsTheirFirstDraw) {
  // The ratio generator's seed is the width seed plus 100, wrapping in 32 bits: 2147483647 + 100
  // becomes -2147483549.
  const std::int32_t seeds[][2] = {{0, 100}, {50000, 50100}, {2147483647, -2147483549}};
  for (const auto& seed : seeds) {
    ControlValues controls;
    controls.seed = seed[0];
    const PreRenderData s = Settings(controls);
    const RenderFrame frame = FrameOf(s);
    RandomGenerator width;
    width.setSeed(seed[0]);
    // One draw is discarded here to match a frame whose generators have already dropped their
    // first draw.
    width.nextInt();
    RandomGenerator ratio;
    ratio.setSeed(seed[1]);
    ratio.nextInt();
    EXPECT_EQ(frame.width_rng.state(), width.state()) << seed[0];
    EXPECT_EQ(frame.ratio_rng.state(), ratio.state()) << seed[0];
  }
}

// The worked example of a walk along a horizontal line, through the whole core.
TEST(ComputeChain, PlacesTheWorkedExampleChain) {
  ControlValues controls;
  controls.max_width = 20;  // half width 10
  const PreRenderData s = Settings(controls);
  // The line is 199 long, from x 10 to x 209 at y 50.
  StraightSegmentPath path({{10.0, 50.0, 209.0, 50.0}});
  const PlacedChain placed = ComputeChain(s, 300, 300, path);
  ASSERT_EQ(placed.error, kErrNone);
  // The rectangles are copied into a vector so they can be indexed and counted.
  const std::vector<RectRecord> records(placed.chain.rects.begin(), placed.chain.rects.end());
  ASSERT_GE(records.size(), 3u);
  // The first record starts at the line's start point, (10, 50), and the first three all stay on y
  // 50.
  EXPECT_EQ(records[0], (RectRecord{10, 50, 18, 50, 8, 8}));
  EXPECT_EQ(records[1], (RectRecord{27, 50, 32, 50, 5, 5}));
  EXPECT_EQ(records[2], (RectRecord{38, 50, 46, 50, 8, 8}));
  // The chain's own count must agree with the number of records it holds.
  EXPECT_EQ(placed.chain.rectCount, 15);
  EXPECT_EQ(placed.chain.halfWidthTotal, 100);
  EXPECT_EQ(records.size(), 15u);
}

// Owns a pixel buffer whose rows are wider than the image by the padding, as a host's padded rows
// would be.
template <class P>
struct Image {
  // row_pixels is the stride in pixels: the width plus the padding.
  std::int32_t width, height, row_pixels;
  std::vector<P> pixels;
  Image(std::int32_t w, std::int32_t h, std::int32_t pad, P fill)
      : width(w),
        height(h),
        row_pixels(w + pad),
        pixels(static_cast<std::size_t>(h) * (w + pad), fill) {}
  // The view points into the vector, so the Image must outlive it and must not be resized while it
  // is in use.
  ImageView view() { return {pixels.data(), width, height, row_pixels}; }
};

// Each case leaves nothing to draw: no mask chosen, no path, or a time at either end. The output
// must then be the input copy when on_original is set, and transparent black otherwise.
TEST(RenderOnBuffers, WithNothingToDrawGivesTheCopyOrTransparentBlack) {
  StraightSegmentPath path({{1.0, 5.0, 30.0, 5.0}});
  const Pixel8 colour{200, 10, 20, 30};
  const Pixel8 padding{1, 2, 3, 4};
  const struct {
    const char* name;
    std::int32_t path_id;
    std::int32_t time_percent;
    bool with_path;
  } cases[] = {{"no mask chosen", 0, 50, true},
               {"no path", 1, 50, false},
               {"time 0", 1, 0, true},
               {"time 100", 1, 100, true}};
  for (const auto& c : cases) {
    for (std::int32_t on_original : {0, 1}) {
      ControlValues controls;
      controls.path_id = c.path_id;
      controls.time_fixed = c.time_percent << 16;
      controls.on_original = on_original;
      // DerivePreRenderData is called directly, because Settings would turn path_id 0 into 1.
      const PreRenderData s = DerivePreRenderData(controls, 1, 1);
      Image<Pixel8> in(32, 10, 0, colour);
      // The output has 3 padding pixels per row, filled with a marker, so any write past the width
      // would show.
      Image<Pixel8> out(32, 10, 3, padding);
      ASSERT_EQ(
          RenderOnBuffers(s, PixelFormat::k8, in.view(), out.view(), c.with_path ? &path : nullptr),
          kErrNone)
          << c.name;
      for (std::int32_t y = 0; y < out.height; ++y) {
        // The loop covers the padding columns too, which must keep their marker.
        for (std::int32_t x = 0; x < out.row_pixels; ++x) {
          const Pixel8 expected = x >= out.width     ? padding
                                  : on_original != 0 ? colour
                                                     : Pixel8{0, 0, 0, 0};
          ASSERT_EQ(out.pixels[static_cast<std::size_t>(y) * out.row_pixels + x], expected)
              << c.name << " on_original " << on_original << " at " << x << "," << y;
        }
      }
    }
  }
}

// The input is 32 by 10; one output is a column short and the other a row short.
TEST(RenderOnBuffers, RefusesBuffersThatDoNotFitAndLeavesTheOutputAlone) {
  StraightSegmentPath path({{1.0, 5.0, 30.0, 5.0}});
  const PreRenderData s = Settings();
  const Pixel8 marker{9, 9, 9, 9};
  Image<Pixel8> in(32, 10, 0, Pixel8{255, 1, 2, 3});
  Image<Pixel8> narrow(31, 10, 0, marker);
  Image<Pixel8> shorter(32, 9, 0, marker);
  EXPECT_EQ(RenderOnBuffers(s, PixelFormat::k8, in.view(), narrow.view(), &path),
            kErrMismatchedBuffers);
  EXPECT_EQ(RenderOnBuffers(s, PixelFormat::k8, in.view(), shorter.view(), &path),
            kErrMismatchedBuffers);
  // A refused render must not touch the output at all.
  for (const Pixel8& p : narrow.pixels) {
    ASSERT_EQ(p, marker);
  }
  for (const Pixel8& p : shorter.pixels) {
    ASSERT_EQ(p, marker);
  }
}

// The callback is called once, and its 7 becomes the result, yet the picture comes out the same as
// an uncancelled render.
TEST(RenderOnBuffers, ReturnsTheFirstProgressResultButDrawsEverything) {
  StraightSegmentPath path({{1.0, 20.0, 60.0, 20.0}});
  ControlValues controls;
  controls.max_width = 10;
  controls.edge_mode = kEdgeModeColor;
  controls.edge_color = Pixel8{255, 0, 0, 255};
  const PreRenderData s = Settings(controls);
  Image<Pixel8> in(64, 40, 0, Pixel8{255, 0, 255, 0});
  Image<Pixel8> cancelled(64, 40, 0, Pixel8{});
  Image<Pixel8> finished(64, 40, 0, Pixel8{});
  std::int32_t calls = 0;
  const ErrorCode result = RenderOnBuffers(s, PixelFormat::k8, in.view(), cancelled.view(), &path,
                                           [&](std::int32_t, std::int32_t) {
                                             ++calls;
                                             return ErrorCode{7};
                                           });
  EXPECT_EQ(result, 7);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(RenderOnBuffers(s, PixelFormat::k8, in.view(), finished.view(), &path), kErrNone);
  // Comparing against a render with no callback shows that the result code did not cut the drawing
  // short.
  EXPECT_EQ(cancelled.pixels, finished.pixels);
}

// Channels of 0 and full scale mean the same in every depth, so the three renders of
// one scene must agree pixel for pixel.
TEST(RenderOnBuffers, DrawsTheSamePictureInEveryDepth) {
  // Two segments with a turn, drawn with a coloured edge, so that the output has shapes and edges
  // to compare.
  StraightSegmentPath path({{2.0, 2.0, 60.0, 38.0}, {60.0, 38.0, 5.0, 30.0}});
  ControlValues controls;
  controls.max_width = 12;
  controls.edge_thickness = 2;
  controls.edge_mode = kEdgeModeColor;
  controls.edge_color = Pixel8{255, 0, 0, 255};
  controls.time_fixed = 30 << 16;
  const PreRenderData s = Settings(controls);
  // Every input channel is 0 or full scale, and the paddings differ between buffers, so each depth
  // is read and written with its own stride.
  Image<Pixel8> in8(64, 40, 1, Pixel8{255, 255, 0, 0});
  Image<Pixel16> in16(64, 40, 2, Pixel16{32768, 32768, 0, 0});
  Image<PixelFloat> inf(64, 40, 0, PixelFloat{1.0f, 1.0f, 0.0f, 0.0f});
  Image<Pixel8> out8(64, 40, 0, Pixel8{});
  Image<Pixel16> out16(64, 40, 3, Pixel16{});
  Image<PixelFloat> outf(64, 40, 1, PixelFloat{});
  ASSERT_EQ(RenderOnBuffers(s, PixelFormat::k8, in8.view(), out8.view(), &path), kErrNone);
  ASSERT_EQ(RenderOnBuffers(s, PixelFormat::k16, in16.view(), out16.view(), &path), kErrNone);
  ASSERT_EQ(RenderOnBuffers(s, PixelFormat::kFloat, inf.view(), outf.view(), &path), kErrNone);
  std::int32_t drawn = 0;
  for (std::int32_t y = 0; y < 40; ++y) {
    for (std::int32_t x = 0; x < 64; ++x) {
      const Pixel8 a = out8.pixels[static_cast<std::size_t>(y) * out8.row_pixels + x];
      const Pixel16 b = out16.pixels[static_cast<std::size_t>(y) * out16.row_pixels + x];
      const PixelFloat c = outf.pixels[static_cast<std::size_t>(y) * outf.row_pixels + x];
      // a.alpha / 255 is integer division, giving 1 only for 255. This expected value therefore
      // holds only while every 8-bit channel is 0 or 255, mapping them to 0 or 32768.
      ASSERT_EQ(b, (Pixel16{static_cast<std::uint16_t>(a.alpha / 255 * 32768),
                            static_cast<std::uint16_t>(a.red / 255 * 32768),
                            static_cast<std::uint16_t>(a.green / 255 * 32768),
                            static_cast<std::uint16_t>(a.blue / 255 * 32768)}))
          << x << "," << y;
      ASSERT_EQ(c,
                (PixelFloat{a.alpha / 255.0f, a.red / 255.0f, a.green / 255.0f, a.blue / 255.0f}))
          << x << "," << y;
      drawn += a.alpha != 0 ? 1 : 0;
    }
  }
  // Requiring more than 100 drawn pixels keeps the test from passing on an empty picture.
  EXPECT_GT(drawn, 100);
}

}  // namespace
}  // namespace boxwander
