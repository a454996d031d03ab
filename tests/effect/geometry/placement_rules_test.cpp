/*
 * Checks the pure placement rules one at a time. They cover sizing a rectangle from a random draw,
 * deriving its half height from a ratio, and choosing a grow direction from a heading. They also
 * cover picking the side a pixel attaches to, deciding between a tangent and a corner placement,
 * and computing the centre for either. Each test is a table of cases whose expected values include
 * rounding to the last bit, so the rules must be evaluated in the stated order of floating-point
 * steps.
 */
#include "geometry/placement_rules.h"
#include "common/portable_atan2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace boxwander {
namespace {

// NaN and infinity feed headings that have no usable direction.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Used where an int32 sum would overflow.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
// The largest value nextReal can return.
const double kLargestReal = std::ldexp(2147483647.0, -31);

// With min fraction 1 the draw no longer matters: max half width 10 gives 11 at either end. With
// max half width 1 and fraction 0.1, both ends give 3. kMax saturates rather than wrapping.
TEST(PlacementRules, RectangleSize) {
  struct Case {
    const char* name;
    double r;
    std::int32_t max_half_width;
    double min_fraction;
    std::int32_t expected;
  };
  const Case cases[] = {
      {"smallest draw gives the minimum", 0.0, 10, 0.1, 3},
      {"largest draw gives the maximum", kLargestReal, 10, 0.1, 10},
      {"min fraction 1, smallest draw", 0.0, 10, 1.0, 11},
      {"min fraction 1, largest draw", kLargestReal, 10, 1.0, 11},
      {"M 1, smallest draw", 0.0, 1, 0.1, 3},
      {"M 1, largest draw", kLargestReal, 1, 0.1, 3},
      {"M 1, min fraction 1", 0.5, 1, 1.0, 2},
      // Evaluated as written; other groupings of the same sum truncate to another integer.
      {"grouping lands on 13.0", 0.5, 22, 0.3, 16},
      {"grouping stays below 15", 0.0625, 26, 0.6, 17},
      {"grouping stays below 21", 0.6875, 32, 0.04, 23},
      {"saturates at the 32-bit maximum", 0.5, kMax, 1.0, kMax},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RectangleSize(c.r, c.max_half_width, c.min_fraction), c.expected) << c.name;
  }
}

// size / ratio rounded half up: 5 / 2 = 2.5 gives 3, 5 / 10 = 0.5 gives 1, 5 / 10.5 ≈ 0.476 gives
// 0, and 8 / 0.1 gives 80. NaN gives 0.
TEST(PlacementRules, HalfHeightRoundsHalfUp) {
  struct Case {
    std::int32_t size;
    double ratio;
    std::int32_t expected;
  };
  const Case cases[] = {
      {8, 1.0, 8}, {5, 2.0, 3}, {5, 10.0, 1}, {5, 10.5, 0}, {8, 0.1, 80}, {8, kNaN, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HalfHeightFor(c.size, c.ratio), c.expected) << c.size << " / " << c.ratio;
  }
}

// Heading h is in degrees clockwise from up: (0, -1) is 0, or 360 with -0, and either way Up.
// Right is 90, down 180 and left 270. On a square's diagonals each direction falls to the side
// clockwise of it. A zero heading grows Down and NaN grows Up. The ratio moves the boundaries: at
// 45 degrees, 10 gives Up and 0.1 gives Right.
TEST(PlacementRules, HeadingGrowDirection) {
  struct Case {
    const char* name;
    double dx, dy, ratio;
    GrowDirection expected;
  };
  const Case cases[] = {
      {"exactly right", 1.0, 0.0, 1.0, GrowDirection::kRight},
      {"up with +0 (h = 0)", 0.0, -1.0, 1.0, GrowDirection::kUp},
      {"up with -0 (h = 360)", -0.0, -1.0, 1.0, GrowDirection::kUp},
      {"down", 0.0, 1.0, 1.0, GrowDirection::kDown},
      {"left", -1.0, 0.0, 1.0, GrowDirection::kLeft},
      {"no direction grows down", 0.0, 0.0, 1.0, GrowDirection::kDown},
      {"NaN grows up", kNaN, 1.0, 1.0, GrowDirection::kUp},
      // Diagonals of a square sit exactly on the boundaries; every test is strict.
      {"h = 90 - d", 1.0, -1.0, 1.0, GrowDirection::kRight},
      {"h = 90 + d", 1.0, 1.0, 1.0, GrowDirection::kDown},
      {"h = 270 - d", -1.0, 1.0, 1.0, GrowDirection::kLeft},
      {"h = 270 + d", -1.0, -1.0, 1.0, GrowDirection::kUp},
      {"wide rectangle: 45 degrees is up", 1.0, -1.0, 10.0, GrowDirection::kUp},
      {"tall rectangle: 45 degrees is right", 1.0, -1.0, 0.1, GrowDirection::kRight},
      // Exactly along the diagonal the rounding of each step decides: degrees are formed as
      // angle * 180 / pi, not angle * (180 / pi).
      {"diagonal of W/H -1", 0.1, -1.0, 0.1, GrowDirection::kUp},
      {"diagonal of W/H 0.1", 1.2589254117941673, -1.0, 1.2589254117941673, GrowDirection::kRight},
      // Unit directions on the diagonal, and the diagonals of W/H 1, where one last bit of
      // either angle turns the comparison: the correctly rounded angles decide.
      {"unit diagonal", 0.7071067811865475, -0.7071067811865475, 1.0, GrowDirection::kRight},
      {"unit diagonal back", -0.7071067811865475, -0.7071067811865475, 1.0, GrowDirection::kUp},
      {"W/H 1, right and up", 10.0, -1.0, 10.0, GrowDirection::kRight},
      {"W/H 1, right and down", 10.0, 1.0, 10.0, GrowDirection::kRight},
      {"W/H 1, left and down", -10.0, 1.0, 10.0, GrowDirection::kLeft},
      {"W/H 1, left and up", -10.0, -1.0, 10.0, GrowDirection::kUp},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HeadingGrowDirection(c.dx, c.dy, c.ratio), c.expected) << c.name;
  }
}

// A neighbour in the last rectangle wins over the image border, and a side pixel wins over a
// corner. Top wins over right. Corners resolve upper left to Left, upper right to Top, lower right
// to Right and lower left to Bottom. Without a neighbour, the borders decide, and the last column
// comes before the last row.
TEST(PlacementRules, NeighbourSearch) {
  // Not square, so mixing up width and height shows.
  constexpr std::int32_t kW = 6;
  constexpr std::int32_t kH = 4;
  // The last rectangle's pixels: columns x0..x1, rows y0..y1 (none when x0 > x1).
  struct Extent {
    // Inclusive pixel bounds of the last rectangle.
    std::int32_t x0, y0, x1, y1;
  };
  // x0 > x1, so the extent holds no pixel.
  constexpr Extent kNone{0, 0, -1, -1};
  struct Case {
    const char* name;
    Extent last;
    std::int32_t ix, iy;
    AttachSide expected;
  };
  const Case cases[] = {
      {"left", {0, 2, 1, 2}, 2, 2, AttachSide::kLeft},
      {"top before right", {2, 1, 3, 2}, 2, 2, AttachSide::kTop},
      {"right", {3, 2, 3, 2}, 2, 2, AttachSide::kRight},
      {"bottom", {2, 3, 2, 3}, 2, 2, AttachSide::kBottom},
      {"side before corner", {1, 1, 2, 1}, 2, 2, AttachSide::kTop},
      {"upper left corner", {1, 1, 1, 1}, 2, 2, AttachSide::kLeft},
      {"upper right corner", {3, 0, 5, 1}, 2, 2, AttachSide::kTop},
      {"lower right corner", {3, 3, 3, 3}, 2, 2, AttachSide::kRight},
      {"lower left corner", {0, 3, 1, 3}, 2, 2, AttachSide::kBottom},
      {"a rectangle further away is no neighbour", {4, 0, 5, 3}, 2, 2, AttachSide::kNone},
      {"no rectangle yet", kNone, 2, 2, AttachSide::kNone},
      {"first column", kNone, 0, 1, AttachSide::kLeft},
      {"first row", kNone, 2, 0, AttachSide::kTop},
      {"last column", kNone, kW - 1, 1, AttachSide::kRight},
      {"last row", kNone, 2, kH - 1, AttachSide::kBottom},
      {"neighbour before border", {1, 0, 1, 0}, 0, 0, AttachSide::kRight},
      {"last column before last row", kNone, kW - 1, kH - 1, AttachSide::kRight},
  };
  for (const Case& c : cases) {
    // Fields in order: width, height, index, then the extent's left, top, right and bottom.
    const CoverageMap map{kW, kH, 5, c.last.x0, c.last.y0, c.last.x1, c.last.y1};
    EXPECT_EQ(FindAttachSide(c.ix, c.iy, map), c.expected) << c.name;
  }
}

// Limits are inclusive: atan2(1, ratio) for horizontal growth and atan2(ratio, 1) for vertical.
// With ratio 2, Right with (1, 0.6) is about 31.0 degrees against a limit of about 26.6, so false.
// Down with the same heading is about 59.0 degrees against 63.4, so true. A zero heading is
// tangent, and NaN is not.
TEST(PlacementRules, SlopeTest) {
  struct Case {
    const char* name;
    GrowDirection grow;
    double dx, dy, ratio;
    bool tangent;
  };
  const Case cases[] = {
      {"flatter than the diagonal", GrowDirection::kRight, 1.0, 0.5, 1.0, true},
      {"along the diagonal", GrowDirection::kLeft, -1.0, 1.0, 1.0, true},
      {"steeper than the diagonal", GrowDirection::kRight, 1.0, -1.0000001, 1.0, false},
      {"wide limit is atan2(1, ratio)", GrowDirection::kRight, 1.0, 0.6, 2.0, false},
      {"tall limit is atan2(ratio, 1)", GrowDirection::kDown, 1.0, 0.6, 2.0, true},
      {"beyond the vertical limit", GrowDirection::kUp, -1.0, 0.4, 2.0, false},
      {"no direction", GrowDirection::kUp, 0.0, 0.0, 1.0, true},
      {"NaN takes the corner", GrowDirection::kRight, kNaN, 0.0, 1.0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FollowsTangent(c.grow, c.dx, c.dy, c.ratio), c.tangent) << c.name;
  }
}

// The slope test answers as the portable angles compare, also where the platform's atan2
// cannot tell them apart: directions on and one ulp beside each limit's diagonal.
TEST(PlacementRules, SlopeTestNearTheLimitFollowsThePortableAngles) {
  // The ratios include one just above 0.3, so the limit angle itself carries rounding.
  for (const double ratio : {0.1, 0.5, 1.0, 1.7, 10.0, 0.3000000000000001}) {
    for (const GrowDirection grow : {GrowDirection::kRight, GrowDirection::kUp}) {
      const bool horizontal = grow == GrowDirection::kRight;
      const double across = horizontal ? ratio : 1.0;  // the limit's own direction
      const double along = horizontal ? 1.0 : ratio;
      for (const double nudge : {-1.0, 0.0, 1.0}) {
        // Nudges -1 and 1 step one ulp below or above the limit's component, and 0 keeps the
        // direction exactly on the diagonal.
        const double slope = nudge == 0.0 ? along : std::nextafter(along, along + nudge);
        const double dx = horizontal ? across : slope;
        const double dy = horizontal ? slope : across;
        // The expected answer comes from PortableAtan2 on both sides of the comparison, never from
        // the platform's atan2.
        const bool portable = horizontal ? PortableAtan2(dy, dx) <= PortableAtan2(1.0, ratio)
                                         : PortableAtan2(dx, dy) <= PortableAtan2(ratio, 1.0);
        EXPECT_EQ(FollowsTangent(grow, dx, dy, ratio), portable)
            << "ratio " << ratio << " nudge " << nudge << (horizontal ? " wide" : " tall");
      }
    }
  }
}

// A pixel, a heading and the centre expected for half width 6 and half height 4.
struct CenterCase {
  const char* name;
  GrowDirection grow;  // unused by the corner rule
  std::int32_t ix, iy;
  double dx, dy;
  double x, y;
};

// The centre steps one half size along the grow direction: Right (1, 1) gives x = 10 + 6 = 16 and
// y = 20 + 6 * 1 / 1 = 26. The cross term divides by the heading component measured in the grow
// direction, so heading against it flips the sign: Up with (7, 2) gives x ≈ 10 + 4 * 7 / -2 = -4.
// Zero or infinite headings leave the cross coordinate alone. kMax - 1 + 6 stays exact as
// 2147483652.
TEST(PlacementRules, TangentCenter) {
  // Half width 6, half height 4.
  const CenterCase cases[] = {
      {"right, heading down-right", GrowDirection::kRight, 10, 20, 1.0, 1.0, 16.0, 26.0},
      {"right, length of (dx, dy) is irrelevant", GrowDirection::kRight, 10, 20, 5.0, 5.0, 16.0,
       26.0},
      {"left, heading down-left", GrowDirection::kLeft, 10, 20, -1.0, 1.0, 4.0, 26.0},
      {"left, heading up-left", GrowDirection::kLeft, 10, 20, -1.0, -1.0, 4.0, 14.0},
      {"down, heading down-right", GrowDirection::kDown, 10, 20, 1.0, 1.0, 14.0, 24.0},
      {"down, heading down-left", GrowDirection::kDown, 10, 20, -1.0, 1.0, 6.0, 24.0},
      {"up, heading up-right", GrowDirection::kUp, 10, 20, 1.0, -1.0, 14.0, 16.0},
      {"up, heading up-left", GrowDirection::kUp, 10, 20, -1.0, -1.0, 6.0, 16.0},
      {"no direction, right", GrowDirection::kRight, 10, 20, 0.0, 0.0, 16.0, 20.0},
      {"no direction, left", GrowDirection::kLeft, 10, 20, 0.0, 0.0, 4.0, 20.0},
      {"no direction, down", GrowDirection::kDown, 10, 20, 0.0, 0.0, 10.0, 24.0},
      {"no direction, up", GrowDirection::kUp, 10, 20, -0.0, 0.0, 10.0, 16.0},
      {"infinite direction", GrowDirection::kRight, 10, 20, kInf, 1.0, 16.0, 20.0},
      {"sum beyond 32 bits", GrowDirection::kRight, kMax - 1, 20, 1.0, 0.0, 2147483652.0, 20.0},
      // The slope term is (unit quotient) * half size, rounded step by step; dy / dx would
      // land exactly on the whole number and truncate one pixel further.
      {"unit quotient, right", GrowDirection::kRight, 10, 20, 5.0, 25.0, 16.0, 49.999999999999993},
      {"unit quotient, left", GrowDirection::kLeft, 10, 20, 5.0, 25.0, 4.0, -9.9999999999999929},
      {"unit quotient, down", GrowDirection::kDown, 10, 20, -25.0, 5.0, -9.9999999999999964, 24.0},
      {"unit quotient, up", GrowDirection::kUp, 10, 20, 7.0, 2.0, -3.9999999999999982, 16.0},
  };
  // Compared exactly, since the expected values keep the last-bit rounding.
  for (const CenterCase& c : cases) {
    const Center center = TangentCenter(c.grow, c.ix, c.iy, c.dx, c.dy, 6, 4);
    EXPECT_EQ(center.x, c.x) << c.name;
    EXPECT_EQ(center.y, c.y) << c.name;
  }
}

// x is ix + 6 when dx >= 0, else ix - 6, and y is iy ± 4 by the sign of dy. -0 and NaN count as
// non-negative.
TEST(PlacementRules, CornerCenterFollowsSigns) {
  const CenterCase cases[] = {
      {"down-right", {}, 10, 20, 1.0, 1.0, 16.0, 24.0},
      {"down-left", {}, 10, 20, -1.0, 1.0, 4.0, 24.0},
      {"up-right", {}, 10, 20, 1.0, -1.0, 16.0, 16.0},
      {"up-left", {}, 10, 20, -1.0, -1.0, 4.0, 16.0},
      {"-0 counts as >= 0", {}, 10, 20, -0.0, -0.0, 16.0, 24.0},
      {"NaN counts as >= 0", {}, 10, 20, kNaN, -1.0, 16.0, 16.0},
      {"NaN vertical", {}, 10, 20, -1.0, kNaN, 4.0, 24.0},
  };
  for (const CenterCase& c : cases) {
    const Center center = CornerCenter(c.ix, c.iy, c.dx, c.dy, 6, 4);
    EXPECT_EQ(center.x, c.x) << c.name;
    EXPECT_EQ(center.y, c.y) << c.name;
  }
}

}  // namespace
}  // namespace boxwander
