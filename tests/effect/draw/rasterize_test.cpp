/*
 * Checks DrawRectangle, which blends a sampled fill and an edge band over a clipped span of the
 * output. Fixed cases show which pixels a span covers and which are band, the colours of fill and
 * band in 8-bit, 16-bit and float for Brightness, Color and invert, and that padded rows go
 * through their own strides with later rectangles over earlier ones. A seeded random test then
 * holds the drawing, bit for bit, to ReferenceDraw, which tests every image pixel against the span
 * in 64-bit arithmetic.
 */
#include "draw/rasterize.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "draw/blend.h"
#include "draw/color.h"
#include "draw_fixture.h"

namespace boxwander {
namespace {

// Extremes for spans whose sides reach past the 32-bit range once added to or taken from the
// centre.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Which pixels a span covers and which of them are band: drawn in Color mode with distinct
// opaque fill (F) and Edge Color (E) over transparent black (.), so each pixel shows its
// colour exactly.
TEST(DrawRectangle, BandFollowsTheSpansOwnSides) {
  // In "sides beyond the 32-bit range" the left side lands at x = -1 and the right far past the
  // image, so neither vertical band is visible and the middle row is all fill.
  const struct Case {
    const char* name;
    // Covers x from centreX - left to centreX + right and y from centreY - up to centreY + down;
    // {4, 3, 1, 4, 0, 2} covers x 3 to 8 and y 3 to 5.
    RectSpan span;
    std::int32_t thickness;
    std::vector<std::string> expected;
  } cases[] = {
      {"thickness 1",
       {4, 3, 3, 3, 2, 2},
       1,
       {"..........", ".EEEEEEE..", ".EFFFFFE..", ".EFFFFFE..", ".EFFFFFE..", ".EEEEEEE..",
        ".........."}},
      {"thickness 2",
       {4, 3, 3, 3, 2, 2},
       2,
       {"..........", ".EEEEEEE..", ".EEEEEEE..", ".EEFFFEE..", ".EEEEEEE..", ".EEEEEEE..",
        ".........."}},
      {"uneven shrunk span",
       {4, 3, 1, 4, 0, 2},
       1,
       {"..........", "..........", "..........", "...EEEEEE.", "...EFFFFE.", "...EEEEEE.",
        ".........."}},
      {"2 x thickness columns are all band",
       {4, 3, 1, 2, 3, 3},
       2,
       {"...EEEE...", "...EEEE...", "...EEEE...", "...EEEE...", "...EEEE...", "...EEEE...",
        "...EEEE..."}},
      {"single pixel",
       {9, 6, 0, 0, 0, 0},
       3,
       {"..........", "..........", "..........", "..........", "..........", "..........",
        ".........E"}},
      {"cut at top left: no band along the border",
       {1, 1, 3, 3, 3, 3},
       1,
       {"FFFFE.....", "FFFFE.....", "FFFFE.....", "FFFFE.....", "EEEEE.....", "..........",
        ".........."}},
      {"cut at bottom right",
       {8, 5, 2, 2, 2, 2},
       1,
       {"..........", "..........", "..........", "......EEEE", "......EFFF", "......EFFF",
        "......EFFF"}},
      {"sides beyond the 32-bit range",
       {kMax - 1, 3, kMax, kMax, 1, 1},
       1,
       {"..........", "..........", "EEEEEEEEEE", "FFFFFFFFFF", "EEEEEEEEEE", "..........",
        ".........."}},
      {"left + right < 0 is empty",
       {4, 3, 2, -3, 2, 2},
       1,
       {"..........", "..........", "..........", "..........", "..........", "..........",
        ".........."}},
      {"up + down < 0 is empty",
       {4, 3, 2, 2, -2, 1},
       1,
       {"..........", "..........", "..........", "..........", "..........", "..........",
        ".........."}},
      {"far outside",
       {kMin + 5, 3, 4, 4, 2, 2},
       1,
       {"..........", "..........", "..........", "..........", "..........", "..........",
        ".........."}},
  };
  // Both are opaque, so blending over the transparent black output leaves each colour exact.
  const Pixel8 fill{255, 200, 100, 50};
  const Pixel8 edge{255, 0, 0, 255};
  for (const Case& c : cases) {
    DrawLook settings = DrawSettings();
    settings.edge_mode = kEdgeModeColor;
    settings.edge_color = edge;
    settings.edge_thickness = c.thickness;
    // The input holds fill everywhere, so whichever pixel the record samples gives fill.
    const Image<Pixel8> input(10, 7, fill);
    Image<Pixel8> output(10, 7);
    const DrawFrame frame = DrawFrameOf(settings, input, output);

    // One record serves every case while the span changes, so coverage and band come from the
    // span.
    DrawRectangle(frame, RectRecord{5, 3, 0, 0, 2, 2}, c.span);

    Image<Pixel8> expected(10, 7);
    for (std::int32_t y = 0; y < 7; ++y) {
      for (std::int32_t x = 0; x < 10; ++x) {
        const char m = c.expected[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
        expected.at(x, y) = m == 'F' ? fill : m == 'E' ? edge : Pixel8{};
      }
    }
    EXPECT_TRUE(SameImage(output, expected)) << c.name;
  }
}

// inner is the expected centre pixel and band the expected edge pixels after drawing sample over
// background.
template <class P>
struct ColourCase {
  const char* name;
  std::int32_t edgeMode;
  double brightness;
  std::int32_t invert;
  Pixel8 edgeColor;
  P sample;
  P background;
  P inner;
  P band;
};

// Draws a 5 x 5 span with a one-pixel band and checks an inner and a band pixel.
template <class P>
void CheckColours(const std::vector<ColourCase<P>>& cases) {
  for (const ColourCase<P>& c : cases) {
    DrawLook settings = DrawSettings();
    settings.edge_mode = c.edgeMode;
    settings.edge_brightness = c.brightness;
    settings.invert = c.invert;
    settings.edge_color = c.edgeColor;
    const Image<P> input(5, 5, c.sample);
    Image<P> output(5, 5, c.background);
    const DrawFrame frame = DrawFrameOf(settings, input, output);
    DrawRectangle(frame, RectRecord{2, 2, 2, 2, 2, 2}, RectSpan{2, 2, 2, 2, 2, 2});
    EXPECT_EQ(output.at(2, 2), c.inner) << c.name;
    // (0, 0) is a corner and (4, 3) lies on the right side, so both are band.
    EXPECT_EQ(output.at(0, 0), c.band) << c.name;
    EXPECT_EQ(output.at(4, 3), c.band) << c.name;
  }
}

TEST(DrawRectangle, ColoursEightBit) {
  const Pixel8 s{200, 10, 20, 30};
  const Pixel8 none{};
  // Its alpha 9 never shows: Color mode takes the sample's alpha, here 200.
  const Pixel8 green{9, 0, 255, 0};
  // Brightness 1 gives gain 1 and a band equal to the fill; brightness 0 gives gain 0, a black
  // band; brightness 2 gives gain 3, so value 100 becomes 300 and is capped at 255.
  CheckColours<Pixel8>({
      {"gain 1: band is exactly the fill", kEdgeModeBrightness, 1.0, 0, green, s, none, s, s},
      {"gain 0: black band with the fill's alpha",
       kEdgeModeBrightness,
       0.0,
       0,
       green,
       s,
       none,
       s,
       {200, 0, 0, 0}},
      {"gain 3: value capped at 255",
       kEdgeModeBrightness,
       2.0,
       0,
       green,
       {255, 100, 100, 100},
       none,
       {255, 100, 100, 100},
       {255, 255, 255, 255}},
      {"Brightness inverted", kEdgeModeBrightness, 0.0, 1, green, s, none, {200, 0, 0, 0}, s},
      {"Color: Edge Color with the sample's alpha",
       kEdgeModeColor,
       1.0,
       0,
       green,
       s,
       none,
       s,
       {200, 0, 255, 0}},
      {"Color inverted", kEdgeModeColor, 1.0, 1, green, s, none, {200, 0, 255, 0}, s},
      {"transparent sample over opaque output is invisible",
       kEdgeModeColor,
       1.0,
       0,
       green,
       {0, 10, 20, 30},
       {255, 1, 2, 3},
       {255, 1, 2, 3},
       {255, 1, 2, 3}},
      {"transparent sample over transparent output stays transparent",
       kEdgeModeColor,
       1.0,
       0,
       green,
       {0, 10, 20, 30},
       none,
       {0, 10, 20, 30},
       {0, 0, 255, 0}},
  });
}

TEST(DrawRectangle, ColoursSixteenBit) {
  const Pixel16 s{1000, 10000, 20000, 30000};
  const Pixel16 none{};
  // In this depth the 8-bit Edge Color channels 128 and 255 become 16448 and 32768.
  CheckColours<Pixel16>({
      {"gain 0: black band", kEdgeModeBrightness, 0.0, 0, {}, s, none, s, {1000, 0, 0, 0}},
      {"Color uses the 16-bit Edge Color",
       kEdgeModeColor,
       1.0,
       0,
       {9, 0, 128, 255},
       s,
       none,
       s,
       {1000, 0, 16448, 32768}},
  });
}

TEST(DrawRectangle, ColoursFloat) {
  const PixelFloat bright{1.0f, 2.0f, 0.5f, 0.25f};
  const PixelFloat none{};
  // Gain 1 keeps channels above 1.0; gain 3 caps the value at 1.0 with the channels' ratios kept,
  // so 2, 0.5, 0.25 become 1, 0.25, 0.125.
  CheckColours<PixelFloat>({
      {"gain 1 keeps a fill above 1.0 in the band",
       kEdgeModeBrightness,
       1.0,
       0,
       {},
       bright,
       none,
       bright,
       bright},
      {"gain 3: band capped at 1.0, fill kept",
       kEdgeModeBrightness,
       2.0,
       0,
       {},
       bright,
       none,
       bright,
       {1.0f, 1.0f, 0.25f, 0.125f}},
      {"Color uses the float Edge Color",
       kEdgeModeColor,
       1.0,
       0,
       {0, 255, 0, 51},
       bright,
       none,
       bright,
       {1.0f, 1.0f, 0.0f, 0.2f}},
  });
}

// Samples through the input's row stride, writes through the output's, leaves both
// paddings alone, and lays a later rectangle over an earlier one.
TEST(DrawRectangle, PaddedRowsAndOverlapOrder) {
  const Pixel8 inPad{1, 2, 3, 4};
  const Pixel8 outPad{5, 6, 7, 8};
  const Pixel8 background{255, 0, 255, 0};
  const Pixel8 a{128, 255, 0, 0};
  const Pixel8 b{100, 0, 0, 255};
  // Input rows of 9 and output rows of 8 pixels for a width of 6, the padding filled with inPad
  // and outPad.
  Image<Pixel8> input(6, 4, inPad, 9);
  for (std::int32_t y = 0; y < 4; ++y) {
    for (std::int32_t x = 0; x < 6; ++x) {
      input.at(x, y) = {255, 50, 50, 50};
    }
  }
  input.at(1, 1) = a;
  input.at(4, 2) = b;
  Image<Pixel8> output(6, 4, outPad, 8);
  for (std::int32_t y = 0; y < 4; ++y) {
    for (std::int32_t x = 0; x < 6; ++x) {
      output.at(x, y) = background;
    }
  }
  // Copied from output, so its padding holds outPad and must still match after drawing.
  Image<Pixel8> expected = output;
  for (std::int32_t y = 0; y < 4; ++y) {
    for (std::int32_t x = 0; x < 6; ++x) {
      // The first rectangle samples a at (1, 1) and its span covers every pixel; at gain 1 band
      // and fill are both a.
      expected.at(x, y) = BlendOver(background, a);
      // The second samples b at (4, 2) and covers x 3 to 5, y 1 to 3, blended over the first.
      if (x >= 3 && y >= 1 && y <= 3) {
        expected.at(x, y) = BlendOver(expected.at(x, y), b);
      }
    }
  }
  const Image<Pixel8> inputBefore = input;
  const DrawLook settings = DrawSettings();
  const DrawFrame frame = DrawFrameOf(settings, input, output);

  DrawRectangle(frame, RectRecord{1, 1, 2, 2, 10, 10}, RectSpan{2, 2, 10, 10, 10, 10});
  DrawRectangle(frame, RectRecord{4, 2, 4, 2, 1, 1}, RectSpan{4, 2, 1, 1, 1, 1});

  EXPECT_TRUE(SameImage(output, expected));
  EXPECT_TRUE(SameImage(input, inputBefore));
}

// --- The clipped row loop against a plain per-pixel reference ------------------------

template <class P>
P RandomPixel(std::mt19937& rng) {
  std::uniform_int_distribution<int> pick(0, 5);
  // alphaKind 0 and 1 give fully transparent and full alpha, each one time in six; the rest draw a
  // random alpha.
  const int alphaKind = pick(rng);
  if constexpr (std::is_same_v<P, PixelFloat>) {
    std::uniform_real_distribution<float> colour(0.0f, 1.5f);
    std::uniform_real_distribution<float> alpha(0.0f, 1.0f);
    const float a = alphaKind == 0 ? 0.0f : alphaKind == 1 ? 1.0f : alpha(rng);
    return {a, colour(rng), colour(rng), colour(rng)};
  } else {
    using C = typename PixelTraits<P>::Channel;
    constexpr int kFull = PixelTraits<P>::kFull;
    std::uniform_int_distribution<int> channel(0, kFull);
    const int a = alphaKind == 0 ? 0 : alphaKind == 1 ? kFull : channel(rng);
    return {static_cast<C>(a), static_cast<C>(channel(rng)), static_cast<C>(channel(rng)),
            static_cast<C>(channel(rng))};
  }
}

template <class P>
P EdgeColorIn(const DrawFrame& frame) {
  if constexpr (std::is_same_v<P, Pixel8>) {
    return frame.edge_color;
  } else if constexpr (std::is_same_v<P, Pixel16>) {
    return frame.edge_color16;
  } else {
    return frame.edge_color_float;
  }
}

// Every image pixel tested against the span, one at a time, in 64 bits.
template <class P>
void ReferenceDraw(const DrawFrame& frame, const RectRecord& record, const RectSpan& span) {
  // Fill is the input pixel at the record's anchor, reached through the input stride.
  P fill = frame.in<P>()[std::int64_t{record.anchorY} * frame.in_row_pixels + record.anchorX];
  P edge = fill;
  if (frame.edge_mode == kEdgeModeBrightness) {
    // Gain 1 leaves the fill untouched, with no HSV round trip to alter its bits.
    if (frame.edge_gain != 1.0) {
      HsvColor hsv = RgbToHsv(fill);
      hsv.value *= frame.edge_gain;
      if (hsv.value > 255.0) {
        hsv.value = 255.0;
      }
      edge = HsvToRgb<P>(hsv);
    }
  } else {
    edge = EdgeColorIn<P>(frame);
    edge.alpha = fill.alpha;
  }
  if (frame.invert != 0) {
    // invert swaps the two, so the band gets the fill and the inside gets the edge colour.
    std::swap(fill, edge);
  }
  // The inset is thickness - 1, and an inset below 0 gives no band: with e = -1, -dx >= left + 1
  // never holds inside the span.
  const std::int64_t e = frame.edge_inset;
  for (std::int32_t py = 0; py < frame.height; ++py) {
    for (std::int32_t px = 0; px < frame.width; ++px) {
      // Widened to 64 bits before subtraction and negation, so kMin centres and kMax sides cannot
      // overflow.
      const std::int64_t dx = std::int64_t{px} - span.centerX;
      const std::int64_t dy = std::int64_t{py} - span.centerY;
      // If left + right < 0 no dx passes: left 2 and right -3 need -2 <= dx <= -3, so the span
      // draws nothing.
      if (dx < -std::int64_t{span.left} || dx > span.right || dy < -std::int64_t{span.up} ||
          dy > span.down) {
        continue;
      }
      // The band lies within e + 1 pixels of the span's own sides, even sides clipped off the
      // image, so no band runs along the image border.
      const bool isEdge =
          -dx >= span.left - e || dx >= span.right - e || -dy >= span.up - e || dy >= span.down - e;
      P& out = frame.out<P>()[std::int64_t{py} * frame.out_row_pixels + px];
      out = BlendOver(out, isEdge ? edge : fill);
    }
  }
}

template <class P>
void CompareWithReference(std::uint32_t seed) {
  std::mt19937 rng(seed);
  // Drawn in 64 bits so bounds from kMin to kMax work; every range used lies within int32, so the
  // cast keeps the value.
  const auto uniform = [&](std::int64_t lo, std::int64_t hi) {
    return static_cast<std::int32_t>(std::uniform_int_distribution<std::int64_t>(lo, hi)(rng));
  };
  for (int trial = 0; trial < 400; ++trial) {
    const std::int32_t w = uniform(1, 16);
    const std::int32_t h = uniform(1, 16);
    DrawLook settings = DrawSettings();
    settings.edge_thickness = uniform(-1, 5);
    settings.edge_mode = uniform(1, 2);
    settings.invert = uniform(0, 1);
    const double brightnesses[] = {0.0, 0.5, 1.0, 2.0};
    settings.edge_brightness = brightnesses[uniform(0, 3)];
    settings.edge_color = RandomPixel<Pixel8>(rng);

    Image<P> input(w, h, P{}, w + uniform(0, 3));
    for (P& p : input.pixels) {
      p = RandomPixel<P>(rng);
    }
    // A guard column and a guard row beyond the image catch writes past its edges.
    Image<P> fast(w, h + 1, P{}, w + uniform(1, 3));
    for (P& p : fast.pixels) {
      p = RandomPixel<P>(rng);
    }
    // The frames take width and height from the input, so the guard row and the columns past w lie
    // outside them, yet SameImage compares them, reference being a copy of fast.
    Image<P> reference = fast;
    const DrawFrame fastFrame = DrawFrameOf(settings, input, fast);
    const DrawFrame referenceFrame = DrawFrameOf(settings, input, reference);

    for (int r = 0; r < 3; ++r) {
      const RectRecord record{uniform(0, w - 1), uniform(0, h - 1), 0, 0, 2, 2};
      RectSpan span;
      switch (uniform(0, 5)) {
        case 0:  // far outside, or with sides beyond the 32-bit range
          span = {uniform(kMin, kMax), uniform(kMin, kMax), uniform(-3, kMax),
                  uniform(-3, kMax),   uniform(-3, kMax),   uniform(-3, kMax)};
          break;
        case 1:  // one extent large, the rest small
          span = {uniform(-20, 40), uniform(-20, 40), uniform(-3, 12),
                  uniform(0, kMax), uniform(-3, 12),  uniform(-3, 12)};
          break;
        // Near the image with sides from -3 to 14, so spans clip on any side, shrink to nothing or
        // miss it.
        default:
          span = {uniform(-10, w + 10), uniform(-10, h + 10), uniform(-3, 14),
                  uniform(-3, 14),      uniform(-3, 14),      uniform(-3, 14)};
      }
      DrawRectangle(fastFrame, record, span);
      ReferenceDraw<P>(referenceFrame, record, span);
      // Asserting stops at the first mismatching rectangle and names its span and thickness.
      ASSERT_TRUE(SameImage(fast, reference))
          << "trial " << trial << ", rectangle " << r << ": span {" << span.centerX << ", "
          << span.centerY << ", " << span.left << ", " << span.right << ", " << span.up << ", "
          << span.down << "}, thickness " << settings.edge_thickness;
    }
  }
}

TEST(DrawRectangle, ClippedLoopMatchesPerPixelReference) {
  CompareWithReference<Pixel8>(1);
  CompareWithReference<Pixel16>(2);
  CompareWithReference<PixelFloat>(3);
}

}  // namespace
}  // namespace boxwander
