/*
 * Exercises the reveal of a rectangle chain over time. ShrinkSpan scales one record's sides about
 * an anchor, and ComputeRevealBudget turns mode and time into a first-half flag and a budget.
 * VisitVisibleRects uses both to hand each visible record and its span to a draw callable,
 * reporting progress as it goes. DrawVisibleRects renders those spans into a frame. Its output is
 * compared with a reference drawn span by span through DrawRectangle.
 */
#include "draw/reveal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "draw_fixture.h"

namespace boxwander {
namespace {

// Used where a doubled or summed intermediate leaves the 32-bit range while the expected result
// still fits inside it.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Ratio 1 keeps the record's full extent, and ratio 0 collapses it toward the anchor, leaving a
// sliver one pixel wide. In the last case the centre kMax - 1 scaled by 0.5 still lands on
// 1073741823.
TEST(ShrinkSpan, ScalesTheSidesAboutTheAnchor) {
  // One case: the record, the anchor (ax, ay) to scale about, the ratio, and the span ShrinkSpan
  // must return.
  const struct Case {
    const char* name;
    RectRecord record;
    std::int32_t ax, ay;
    double ratio;
    RectSpan expected;
  } cases[] = {
      // Offsets 0, 6, -2, 2: each of magnitude 2 or more moves one pixel right or down.
      {"ratio 1", {7, 5, 10, 5, 3, 2}, 7, 5, 1.0, {10, 6, 3, 4, 2, 2}},
      {"ratio 0 leaves a sliver beside the anchor",
       {7, 5, 10, 5, 3, 2},
       7,
       5,
       0.0,
       {7, 6, 0, 1, 0, 0}},
      {"ratio 0, anchor inside", {2, 5, 4, 5, 2, 1}, 2, 5, 0.0, {2, 5, 0, 1, 1, 1}},
      {"ratio 2/3", {7, 5, 10, 5, 3, 2}, 7, 5, 2.0 / 3.0, {9, 6, 2, 3, 1, 1}},
      {"offsets -1, 0 and 1 stay", {5, 5, 5, 5, 1, 1}, 5, 5, 0.0, {5, 5, 1, 1, 1, 1}},
      {"centre truncated toward zero", {0, 0, -3, 0, 2, 0}, 0, 0, 1.0, {-2, 0, 2, 1, 0, 0}},
      {"sides beyond the 32-bit range",
       {0, 0, kMax - 1, 0, 5, 0},
       0,
       0,
       0.5,
       {1073741823, 0, 2, 3, 0, 0}},
  };
  // Each failure message carries the case name, so a broken row can be found in the table.
  for (const Case& c : cases) {
    EXPECT_EQ(ShrinkSpan(c.record, c.ax, c.ay, c.ratio), c.expected) << c.name;
  }
}

// The cases fit budget = elapsed fraction of the half times the total. Discrete 1 at 0.25 gives
// 0.5 * 9 = 4.5, rounded to 5. Discrete 2 at 0.25 gives 0.5 * 3 = 1.5, floored to 1. Discrete 2 at
// 0.75 gives 0.5 * kMax = 1073741823.5, floored without wrapping.
TEST(RevealBudget, HalvesAndTotalsWithoutOverflow) {
  const struct Case {
    const char* name;
    std::int32_t mode;
    double time;
    std::int32_t rectCount, halfWidthTotal;
    RevealBudget expected;
  } cases[] = {
      {"0.5 is still the first half", kModeContinuous, 0.5, 3, 9, {true, 9}},
      {"rounded in the length modes", kModeDiscrete1, 0.25, 3, 9, {true, 5}},
      {"floored by count", kModeDiscrete2, 0.25, 3, 9, {true, 1}},
      {"second half starts again from 0", kModeContinuous, 0.5000001, 3, 9, {false, 0}},
      {"doubled total beyond 32 bits", kModeContinuous, 0.5, 0, kMax, {true, kMax}},
      {"doubled count beyond 32 bits", kModeDiscrete2, 0.75, kMax, 0, {false, 1073741823}},
  };
  for (const Case& c : cases) {
    // firstHalf and budget are compared separately, so a failure shows which of the two is wrong.
    const RevealBudget b = ComputeRevealBudget(c.mode, c.time, c.rectCount, c.halfWidthTotal);
    EXPECT_EQ(b.firstHalf, c.expected.firstHalf) << c.name;
    EXPECT_EQ(b.budget, c.expected.budget) << c.name;
  }
}

// A chain of three: half widths 2, 3 and 4, so halfWidthTotal is 9.
const std::vector<RectRecord> kChain = {
    {2, 5, 4, 5, 2, 1}, {7, 5, 10, 5, 3, 2}, {14, 5, 18, 5, 4, 1}};

// One call of the draw callable: the position of its record in the walked list, and the span
// drawn. The defaulted equality lets whole vectors be compared.
struct Drawn {
  std::size_t index;
  RectSpan span;
  friend bool operator==(const Drawn&, const Drawn&) = default;
};
// gtest finds this overload by argument lookup and uses it in failure messages. The span is
// printed by the fixture's own PrintTo.
void PrintTo(const Drawn& d, std::ostream* os) {
  *os << "#" << d.index << " ";
  PrintTo(d.span, os);
}

using Report = std::pair<std::int32_t, std::int32_t>;

// Everything one walk produced: draw calls in order, each (done, total) progress report, and the
// code the walk returned.
struct Walked {
  std::vector<Drawn> drawn;
  std::vector<Report> reports;
  ErrorCode result = kErrNone;
};

// The chain of the given records, with their totals.
Chain ChainOf(const std::vector<RectRecord>& records) {
  Chain chain;
  for (const RectRecord& r : records) {
    chain.rects.append(r);
    chain.halfWidthTotal += r.halfWidth;
  }
  // rectCount is taken from the list size, so it always equals the number of records appended
  // above.
  chain.rectCount = static_cast<std::int32_t>(records.size());
  return chain;
}

// Runs the walk with a recording draw; progress answers from `answers` in turn (0 after).
Walked Walk(const std::vector<RectRecord>& chain, std::int32_t mode, double time,
            std::vector<ErrorCode> answers = {}) {
  // A fresh Chain per walk keeps rectCount and halfWidthTotal consistent with exactly these
  // records.
  const Chain placed = ChainOf(chain);

  Walked out;
  // The call number is the count of reports so far, so answers[0] answers the first report. Once
  // the answers run out, every report succeeds.
  const ProgressFn progress = [&](std::int32_t done, std::int32_t total) {
    const std::size_t call = out.reports.size();
    out.reports.emplace_back(done, total);
    return call < answers.size() ? answers[call] : kErrNone;
  };
  out.result = VisitVisibleRects(placed, mode, time, progress,
                                 [&](const RectRecord& record, const RectSpan& span) {
                                   // The record is mapped back to its position by linear search on
                                   // equality. A duplicate record maps to its first position, and
                                   // a record not in the list maps to chain.size().
                                   std::size_t index = 0;
                                   while (index < chain.size() && !(chain[index] == record)) {
                                     ++index;
                                   }
                                   out.drawn.push_back({index, span});
                                 });
  return out;
}

// The span of record i drawn at full size.
Drawn Whole(std::size_t i) {
  return {i, WholeSpan(kChain[i])};
}
// The span of record i scaled about (ax, ay), which the walk must reproduce exactly.
Drawn Shrunk(std::size_t i, std::int32_t ax, std::int32_t ay, double ratio) {
  return {i, ShrinkSpan(kChain[i], ax, ay, ratio)};
}

// kChain's half widths total 9, so in Continuous the first-half budget at time t is 18t and the
// second-half budget is 18(t - 0.5). For example, 4/18 gives 4: the first rectangle (2) is whole
// and 2 of the second's 3 are shown.
TEST(VisitVisibleRects, DrawsWhatTimeAndModeLeaveVisible) {
  // Small enough to give budget 0 in every mode.
  const double tiny = 1e-6;
  // Starts the second half with budget 0.
  const double justPastHalf = 0.5 + 1e-9;
  const std::vector<Report> all = {{1, 3}, {2, 3}, {3, 3}};
  const struct Case {
    const char* name;
    std::int32_t mode;
    double time;
    std::vector<Drawn> drawn;
    std::vector<Report> reports;
  } cases[] = {
      // First half, budget 0: only the first rectangle, and it is not reported.
      {"budget 0, Continuous: first grows from its anchor",
       kModeContinuous,
       tiny,
       {Shrunk(0, 2, 5, 0.0)},
       {}},
      {"budget 0, Discrete 1", kModeDiscrete1, tiny, {Whole(0)}, {}},
      {"budget 0, Discrete 2", kModeDiscrete2, tiny, {Whole(0)}, {}},
      // Budget 2 equals the first half width: the next one shows with nothing visible.
      {"budget = first half width, Continuous",
       kModeContinuous,
       2.0 / 18.0,
       {Whole(0), Shrunk(1, 7, 5, 0.0)},
       {{1, 3}}},
      {"budget = first half width, Discrete 1",
       kModeDiscrete1,
       2.0 / 18.0,
       {Whole(0), Whole(1)},
       {{1, 3}}},
      {"budget 4, Continuous: second two thirds grown",
       kModeContinuous,
       4.0 / 18.0,
       {Whole(0), Shrunk(1, 7, 5, 2.0 / 3.0)},
       {{1, 3}}},
      {"Discrete 2 budget 1 draws 2", kModeDiscrete2, 4.0 / 18.0, {Whole(0), Whole(1)}, {{1, 3}}},
      {"0.5, Continuous", kModeContinuous, 0.5, {Whole(0), Whole(1), Whole(2)}, all},
      {"0.5, Discrete 1", kModeDiscrete1, 0.5, {Whole(0), Whole(1), Whole(2)}, all},
      {"0.5, Discrete 2", kModeDiscrete2, 0.5, {Whole(0), Whole(1), Whole(2)}, all},
      // Second half, budget 0: the first starts shrinking toward the second's anchor.
      {"just past 0.5, Continuous",
       kModeContinuous,
       justPastHalf,
       {Shrunk(0, 7, 5, 1.0), Whole(1), Whole(2)},
       all},
      {"just past 0.5, Discrete 1",
       kModeDiscrete1,
       justPastHalf,
       {Whole(0), Whole(1), Whole(2)},
       all},
      {"just past 0.5, Discrete 2",
       kModeDiscrete2,
       justPastHalf,
       {Whole(0), Whole(1), Whole(2)},
       all},
      // Second half, budget 4: the first is gone, a third of the second is left.
      {"second half budget 4, Continuous",
       kModeContinuous,
       0.5 + 4.0 / 18.0,
       {Shrunk(1, 14, 5, 1.0 / 3.0), Whole(2)},
       {{1, 3}, {2, 3}}},
      {"second half budget 4, Discrete 1",
       kModeDiscrete1,
       0.5 + 4.0 / 18.0,
       {Whole(1), Whole(2)},
       {{1, 3}, {2, 3}}},
      // Discrete 2 counts the skipped rectangles too, so its reports end at rectCount.
      {"second half budget 1, Discrete 2",
       kModeDiscrete2,
       0.5 + 4.0 / 18.0,
       {Whole(1), Whole(2)},
       {{2, 3}, {3, 3}}},
      // Budget equal to the whole chain: only the last is left, vanishing toward its own
      // anchor mirrored through its centre, (22, 5).
      {"budget = total, Continuous", kModeContinuous, 0.99, {Shrunk(2, 22, 5, 0.0)}, {{1, 3}}},
      {"budget = total, Discrete 1", kModeDiscrete1, 0.99, {Whole(2)}, {{1, 3}}},
      {"budget = count - 1, Discrete 2", kModeDiscrete2, 0.99, {Whole(2)}, {{3, 3}}},
  };
  // Progress always succeeds here, so every case must end with kErrNone.
  for (const Case& c : cases) {
    const Walked w = Walk(kChain, c.mode, c.time);
    EXPECT_EQ(w.drawn, c.drawn) << c.name;
    EXPECT_EQ(w.reports, c.reports) << c.name;
    EXPECT_EQ(w.result, kErrNone) << c.name;
  }
}

TEST(VisitVisibleRects, LoneRectangleAndEmptyList) {
  // The lone record has anchor x 2 and centre x 4, so past the half it shrinks toward the mirrored
  // anchor 2 * 4 - 2 = 6, at full ratio.
  const Walked lone = Walk({kChain[0]}, kModeContinuous, 0.5 + 1e-9);
  EXPECT_EQ(lone.drawn, (std::vector<Drawn>{Shrunk(0, 6, 5, 1.0)}));
  EXPECT_EQ(lone.reports, (std::vector<Report>{{1, 1}}));

  // An empty chain must neither draw nor report, whatever the mode or time.
  for (const std::int32_t mode : {kModeContinuous, kModeDiscrete1, kModeDiscrete2}) {
    for (const double time : {1e-6, 0.3, 0.5, 0.7, 0.99}) {
      const Walked w = Walk({}, mode, time);
      EXPECT_TRUE(w.drawn.empty()) << mode << " " << time;
      EXPECT_TRUE(w.reports.empty()) << mode << " " << time;
    }
  }
}

TEST(VisitVisibleRects, FailedProgressStopsReportsNotDrawing) {
  // The second report is answered with 7. The walk returns 7 and makes no third report, yet it
  // still draws all three rectangles.
  const Walked w = Walk(kChain, kModeContinuous, 0.5, {kErrNone, 7, 9});
  EXPECT_EQ(w.result, 7);
  EXPECT_EQ(w.reports, (std::vector<Report>{{1, 3}, {2, 3}}));
  EXPECT_EQ(w.drawn, (std::vector<Drawn>{Whole(0), Whole(1), Whole(2)}));
}

// DrawVisibleRects draws the visited spans, in each depth, into the frame's output.
template <class P>
void CheckRevealDraws(P sample, P background) {
  // Time 4/18 is the visit case in which the first rectangle is whole and two thirds of the second
  // are grown. The reference below draws exactly those two spans.
  DrawLook settings = DrawSettings();
  settings.time = 4.0 / 18.0;
  settings.edge_brightness = 0.0;
  // The input is filled with the sample, and the output starts as background. expected is a
  // separate copy that the reference draws into.
  const Image<P> input(24, 10, sample);
  Image<P> revealed(24, 10, background);
  Image<P> expected = revealed;

  const DrawFrame frame = DrawFrameOf(settings, input, revealed);
  const Chain chain = ChainOf(kChain);
  std::vector<Report> reports;
  const ErrorCode result = DrawVisibleRects(frame, chain, settings.mode, settings.time,
                                            [&](std::int32_t done, std::int32_t total) {
                                              reports.emplace_back(done, total);
                                              return kErrNone;
                                            });

  // Same settings and input as the real frame, writing into expected instead of revealed.
  const DrawFrame reference = DrawFrameOf(settings, input, expected);
  DrawRectangle(reference, kChain[0], Whole(0).span);
  DrawRectangle(reference, kChain[1], Shrunk(1, 7, 5, 2.0 / 3.0).span);

  EXPECT_EQ(result, kErrNone);
  EXPECT_EQ(reports, (std::vector<Report>{{1, 3}}));
  EXPECT_TRUE(SameImage(revealed, expected));
  // Guards against a pass where neither image was touched at all.
  EXPECT_FALSE(SameImage(revealed, Image<P>(24, 10, background)));
  // No progress callable at all is allowed.
  EXPECT_EQ(DrawVisibleRects(frame, chain, settings.mode, settings.time, {}), kErrNone);
}

// In each depth the sample and background share the first channel and differ in the other three,
// so drawn pixels show.
TEST(DrawVisibleRects, DrawsIntoEveryDepth) {
  CheckRevealDraws<Pixel8>({255, 200, 100, 50}, {255, 0, 0, 0});
  CheckRevealDraws<Pixel16>({32768, 20000, 100, 50}, {32768, 0, 0, 0});
  CheckRevealDraws<PixelFloat>({1.0f, 2.0f, 0.5f, 0.25f}, {1.0f, 0.0f, 0.0f, 0.0f});
}

}  // namespace
}  // namespace boxwander
