// A segment served with only its reachable steps: every served step is the source's own
// sample, bit for bit, and no step whose sample lands in the picture is left out.
#include "minihost/reach_served_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "common/truncate.h"
#include "geometry/straight_path.h"
#include "minihost/path_store.h"
#include "minihost/shapes/shape_path.h"
#include "tests/common/circle_shape.h"
#include "tests/common/forwarding_path.h"

namespace boxwander::minihost {
namespace {

using shapes::MaskShape;
using test::Circle;

bool SameBits(const PathPoint& a, const PathPoint& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

MaskShape Line(double x0, double y0, double x1, double y1) {
  return {{{{x0, y0}, {}, {}}, {{x1, y1}, {}, {}}}, false};
}

// A cubic from (x0, y0) to (x1, y1) with handles (hx, hy) out of the start and (-hx, -hy)
// into the end: with large handles it leaves, sweeps far across and comes back.
MaskShape Swing(double x0, double y0, double x1, double y1, double hx, double hy) {
  return {{{{x0, y0}, {}, {hx, hy}}, {{x1, y1}, {-hx, -hy}, {}}}, false};
}

bool Lands(const PathPoint& p, std::int32_t w, std::int32_t h) {
  const std::int32_t x = TruncateToInt32(p.x);
  const std::int32_t y = TruncateToInt32(p.y);
  return x >= 0 && x < w && y >= 0 && y < h;
}

struct Segment {
  double length = 0.0;  // the source's
  double served = 0.0;  // the served segment's
  // The source step behind each served step, in served order.
  std::vector<double> sourceSteps;
};

// Walks every served step of every segment as the walk does, checking each served sample
// against the source's own sample at its step (a second path of the same shape, so that
// nothing is shared between the two).
std::vector<Segment> ServeAndCompare(const MaskShape& shape, std::int32_t w, std::int32_t h) {
  auto source = std::make_shared<shapes::ShapePath>(shape);
  ReachServedPath served(source, w, h);
  shapes::ShapePath plain(shape);
  std::vector<Segment> segments;
  std::int32_t count = 0;
  EXPECT_EQ(served.segmentCount(count), kErrNone);
  for (std::int32_t s = 0; s < count; ++s) {
    SCOPED_TRACE(s);
    SegmentPrep prep = nullptr;
    SegmentPrep plainPrep = nullptr;
    EXPECT_EQ(served.prepareSegment(s, 100, prep), kErrNone);
    EXPECT_EQ(plain.prepareSegment(s, 100, plainPrep), kErrNone);
    Segment seg;
    EXPECT_EQ(plain.segmentLength(s, plainPrep, seg.length), kErrNone);
    EXPECT_EQ(served.segmentLength(s, prep, seg.served), kErrNone);
    for (double t = 0.0; seg.served >= t && seg.sourceSteps.size() < 100000; t += 1.0) {
      const double step = served.sourceStep(prep, t);
      PathPoint got;
      PathPoint expected;
      EXPECT_EQ(served.evaluateAt(s, prep, t, got), kErrNone);
      if (std::isnan(step)) {  // no step can land in the picture: one point outside it
        EXPECT_EQ(seg.served, 0.0);
        EXPECT_FALSE(Lands(got, w, h));
        break;
      }
      EXPECT_EQ(plain.evaluateAt(s, plainPrep, step, expected), kErrNone);
      if (step == std::floor(step) && step >= 0.0 && step <= seg.length) {
        EXPECT_TRUE(SameBits(got, expected)) << "served " << t << ", source " << step;
      } else {
        ADD_FAILURE() << "served step " << t << " stands for source step " << step;
      }
      seg.sourceSteps.push_back(step);
    }
    EXPECT_EQ(served.releaseSegment(s, prep), kErrNone);
    EXPECT_EQ(plain.releaseSegment(s, plainPrep), kErrNone);
    segments.push_back(seg);
  }
  EXPECT_EQ(source->livePreparations(), 0u);
  return segments;
}

// Far-away and very long masks on an HD picture: a few thousand samples served, each the
// source's own; a segment that cannot reach the picture is one point outside it.
TEST(ReachServedPath, ServesOnlyAFewSourceSamplesOfFarMasks) {
  struct Case {
    const char* name;
    MaskShape shape;
  };
  const Case cases[] = {
      {"from far right to far left", Line(1e9, 5, -1e9, 5)},
      {"from far above to far below", Line(5, -1e9, 5, 1e9)},
      {"nearly flat, two billion long", Line(0, 0, 2e9, 1)},
      {"curve sweeping out twice", Swing(0, 60, 200, 60, 1e9, -60)},
      {"closed circle a billion wide", Circle(100, 60, 1e9)},
      {"wholly outside", Line(-1e9, -5, 1e9, -5)},
      // Just under 2^53 long: every step still a whole number, exactly.
      {"nine quadrillion long", Line(4.5e15, 5, -4.5e15, 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Segment& seg : ServeAndCompare(c.shape, 1920, 1080)) {
      EXPECT_LT(seg.sourceSteps.size(), 20000u);
      for (std::size_t i = 1; i < seg.sourceSteps.size(); ++i) {
        ASSERT_GT(seg.sourceSteps[i], seg.sourceSteps[i - 1]) << "in the source's order";
      }
    }
  }
}

// Smaller masks walked whole: every source step whose sample lands in the picture is
// served, also where a point in (-1, 0) truncates into the first column or row, and the
// served length keeps the source's fraction where its last run ends with the segment.
TEST(ReachServedPath, KeepsEveryStepThatLandsInThePicture) {
  constexpr std::int32_t kW = 64;
  constexpr std::int32_t kH = 48;
  struct Case {
    const char* name;
    MaskShape shape;
  };
  const Case cases[] = {
      {"straight across", Line(3e4 + 0.25, 5.5, -3e4, 7.25)},
      {"into column 0 from the left", Line(-0.75, -2e4, -0.25, 2e4)},
      {"into row 0 from above", Line(-2e4, -0.5, 2e4, -0.5)},
      {"a pixel left of the picture", Line(-1.0, -2e4, -1.0, 2e4)},
      {"ending inside", Line(-2e4, 30, 10.5, 20)},
      {"curve sweeping out twice", Swing(0, 20, 60, 20, 3e4, -20)},
      {"curve grazing the corner", Swing(-30, -0.5, -0.5, -30, 4e4, 4e4)},
      {"closed circle", Circle(10, 10, 2e4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Segment> segments = ServeAndCompare(c.shape, kW, kH);
    shapes::ShapePath plain(c.shape);
    for (std::int32_t s = 0; s < static_cast<std::int32_t>(segments.size()); ++s) {
      SCOPED_TRACE(s);
      const Segment& seg = segments[static_cast<std::size_t>(s)];
      SegmentPrep prep = nullptr;
      ASSERT_EQ(plain.prepareSegment(s, 100, prep), kErrNone);
      std::size_t next = 0;  // served steps are ascending: one pass over them
      for (double t = 0.0; seg.length >= t; t += 1.0) {
        PathPoint p;
        ASSERT_EQ(plain.evaluateAt(s, prep, t, p), kErrNone);
        while (next < seg.sourceSteps.size() && seg.sourceSteps[next] < t) {
          ++next;
        }
        const bool served = next < seg.sourceSteps.size() && seg.sourceSteps[next] == t;
        if (Lands(p, kW, kH)) {
          ASSERT_TRUE(served) << "step " << t << " at (" << p.x << ", " << p.y << ")";
        }
      }
      ASSERT_EQ(plain.releaseSegment(s, prep), kErrNone);
      if (!seg.sourceSteps.empty() && seg.sourceSteps.back() == std::floor(seg.length)) {
        EXPECT_EQ(seg.served - std::floor(seg.served), seg.length - std::floor(seg.length));
      }
    }
  }
}

// A segment the walk cannot step along exactly, or whose source cannot tell its reach, is
// served as it is.
TEST(ReachServedPath, ServesAsItIsWhatItCannotBound) {
  StraightSegmentPath farLine({{1e9, 5, -1e9, 5}});
  const std::shared_ptr<MaskPath> sources[] = {
      std::make_shared<test::ForwardingPath>(farLine),  // cannot tell its reach
      std::make_shared<shapes::ShapePath>(Line(9e15, 5, -9e15, 5)),
      std::make_shared<shapes::ShapePath>(Swing(0, 60, 200, 60, 9e15, -60)),
  };
  for (const auto& source : sources) {
    ReachServedPath served(source, 1920, 1080);
    SegmentPrep prep = nullptr;
    ASSERT_EQ(served.prepareSegment(0, 100, prep), kErrNone);
    double length = 0.0;
    ASSERT_EQ(served.segmentLength(0, prep, length), kErrNone);
    EXPECT_GT(length, 1e9);
    EXPECT_EQ(served.sourceStep(prep, 12345.0), 12345.0);
    ASSERT_EQ(served.releaseSegment(0, prep), kErrNone);
  }
}

// The path store serves the reachable steps for a render's picture, and the whole path
// without a picture or with the serving switched off.
TEST(ReachServedPath, PathStoreServesThePicturesStepsUnlessSwitchedOff) {
  Ledger ledger;
  PathStore store(ledger);
  store.set(1,
            std::shared_ptr<MaskPath>(std::make_shared<shapes::ShapePath>(Line(1e6, 5, -1e6, 5))));
  const PictureSize hd{1920, 1080};
  struct Case {
    bool on;
    const PictureSize* picture;
    double length;
  };
  const Case cases[] = {{true, &hd, 1919.0}, {true, nullptr, 2e6}, {false, &hd, 2e6}};
  for (const Case& c : cases) {
    store.serveOnlyReachableSteps(c.on);
    PF_PathOutlinePtr path = nullptr;
    ASSERT_EQ(store.checkout(1, {}, 1.0, 1.0, &path, c.picture), PF_Err_NONE);
    PF_PathSegPrepPtr prep = nullptr;
    ASSERT_EQ(store.prepare(path, 0, 100, &prep), PF_Err_NONE);
    double length = 0.0;
    ASSERT_EQ(store.length(path, 0, &prep, &length), PF_Err_NONE);
    EXPECT_EQ(length, c.length);
    ASSERT_EQ(store.cleanup(path, 0, &prep), PF_Err_NONE);
    ASSERT_EQ(store.checkin(1, path), PF_Err_NONE);
  }
  EXPECT_TRUE(ledger.misbehaviours().empty());
}

}  // namespace
}  // namespace boxwander::minihost
