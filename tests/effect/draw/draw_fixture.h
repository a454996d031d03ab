/*
 * Test helpers for the drawing code: printers that let gtest name pixels and spans by their
 * fields, a strided Image that owns its pixels, a bitwise SameImage check, and DrawLook settings
 * that DrawFrameOf turns into the DrawFrame the drawing reads. A test builds its input and output
 * Images, makes the frame from them, draws, and compares the output with SameImage. The frame
 * holds raw pointers into both Images' pixel vectors, so the Images must outlive it and must not
 * be resized.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

#include "draw/color.h"
#include "draw/draw_frame.h"
#include "draw/pixel.h"
#include "draw/rasterize.h"

namespace boxwander {

// int{} makes the 8-bit channels print as numbers rather than as characters.
inline void PrintTo(const Pixel8& p, std::ostream* os) {
  *os << "{" << int{p.alpha} << ", " << int{p.red} << ", " << int{p.green} << ", " << int{p.blue}
      << "}";
}
inline void PrintTo(const Pixel16& p, std::ostream* os) {
  *os << "{" << p.alpha << ", " << p.red << ", " << p.green << ", " << p.blue << "}";
}
inline void PrintTo(const PixelFloat& p, std::ostream* os) {
  *os << "{" << p.alpha << ", " << p.red << ", " << p.green << ", " << p.blue << "}";
}

inline void PrintTo(const RectSpan& s, std::ostream* os) {
  *os << "{" << s.centerX << ", " << s.centerY << ", " << s.left << ", " << s.right << ", " << s.up
      << ", " << s.down << "}";
}

// A small picture; rows may be longer than the width, as host worlds' rows may be.
template <class P>
struct Image {
  std::int32_t width = 0;
  std::int32_t height = 0;
  // Pixels per row; those from the width on are padding.
  std::int32_t rowPixels = 0;
  std::vector<P> pixels;

  // A row of 0 (the default) or less gives rows of exactly the width; padding pixels get the fill
  // too.
  Image(std::int32_t w, std::int32_t h, P fill = {}, std::int32_t row = 0)
      : width(w),
        height(h),
        rowPixels(row > 0 ? row : w),
        pixels(static_cast<std::size_t>(std::int64_t{rowPixels} * h), fill) {}

  P& at(std::int32_t x, std::int32_t y) {
    // The product is taken in 64 bits so y times rowPixels cannot overflow before indexing; an x
    // up to rowPixels - 1 reaches the padding.
    return pixels[static_cast<std::size_t>(std::int64_t{y} * rowPixels + x)];
  }
  const P& at(std::int32_t x, std::int32_t y) const {
    return pixels[static_cast<std::size_t>(std::int64_t{y} * rowPixels + x)];
  }
};

// Bit for bit, padding included; names the first differing pixel.
template <class P>
::testing::AssertionResult SameImage(const Image<P>& actual, const Image<P>& expected) {
  for (std::int32_t y = 0; y < expected.height; ++y) {
    // Runs over expected's height and rowPixels, so actual must have at least that many rows and
    // pixels per row.
    for (std::int32_t x = 0; x < expected.rowPixels; ++x) {
      const P& a = actual.at(x, y);
      const P& e = expected.at(x, y);
      // memcmp, so -0.0 differs from 0.0 and two NaNs match only with equal bits.
      if (std::memcmp(&a, &e, sizeof(P)) != 0) {
        return ::testing::AssertionFailure()
               << "first difference at (" << x << ", " << y << "): actual "
               << ::testing::PrintToString(a) << ", expected " << ::testing::PrintToString(e);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The render settings the drawing and the reveal depend on, in render pixels.
struct DrawLook {
  std::int32_t mode = kModeContinuous;
  double time = 0.5;
  std::int32_t edge_thickness = 1;
  std::int32_t edge_mode = kEdgeModeBrightness;
  Pixel8 edge_color{255, 255, 255, 255};
  double edge_brightness = 1.0;
  std::int32_t invert = 0;
};

// The control defaults: Brightness, gain 1, thickness 1.
inline DrawLook DrawSettings() {
  return {};
}

// The drawing's values for the two images, worked out from settings.
template <class P>
DrawFrame DrawFrameOf(const DrawLook& settings, const Image<P>& input, Image<P>& output) {
  return {.format = kFormatOf<P>,
          .width = input.width,
          .height = input.height,
          .in_row_pixels = input.rowPixels,
          .out_row_pixels = output.rowPixels,
          .in_pixels = input.pixels.data(),
          .out_pixels = output.pixels.data(),
          .edge_mode = settings.edge_mode,
          .edge_color = settings.edge_color,
          .edge_color16 = Color8To16(settings.edge_color),
          .edge_color_float = Color8ToFloat(settings.edge_color),
          .edge_gain = std::pow(2.0, settings.edge_brightness) - 1.0,
          .edge_inset = settings.edge_thickness - 1,
          .invert = settings.invert};
}

}  // namespace boxwander
