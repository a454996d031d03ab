/*
 * Serves a segment of another path as only the steps its source reports reachable in a width_ by
 * height_ picture, renumbered so the walk sees them back to back. prepareSegment prepares the
 * source and builds that numbering; segmentLength and evaluateAt translate through it, and
 * releaseSegment frees both the Prepared record and the source's preparation, so each preparation
 * is released exactly once.
 */
#include "minihost/reach_served_path.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>

namespace boxwander::minihost {

namespace {

// Truncates far below any picture's first column and row.
constexpr double kFarOutside = -4294967296.0;

}  // namespace

// shifted stays false when the source's length or reach could not be had; every call then passes
// straight to the source.
struct ReachServedPath::Prepared {
  SegmentPrep source = nullptr;
  bool shifted = false;
  double length = 0.0;  // as served, when shifted
  std::vector<StepRun> runs;
  std::vector<double> servedFirst;  // the served step at which each run starts
};

ReachServedPath::ReachServedPath(std::shared_ptr<MaskPath> source, std::int32_t width,
                                 std::int32_t height)
    : source_(std::move(source)), width_(width), height_(height) {
  if (!source_) {
    throw std::invalid_argument("a reach-served path needs a path");
  }
}

ErrorCode ReachServedPath::segmentCount(std::int32_t& count) {
  return source_->segmentCount(count);
}

bool ReachServedPath::stepsOf(std::int32_t segment, SegmentPrep source, double length,
                              std::vector<StepRun>& runs) {
  // A source that lists reachable steps itself is asked directly; otherwise its reachable stretch
  // is turned into runs by AddStepsWithin. A false answer leaves the segment unshifted.
  if (auto* steps = dynamic_cast<ReachableSteps*>(source_.get())) {
    return steps->reachableSteps(segment, source, width_, height_, runs);
  }
  ArcStretch stretch;
  return source_->reachableStretch(segment, source, width_, height_, stretch) &&
         AddStepsWithin(stretch, length, runs);
}

ErrorCode ReachServedPath::prepareSegment(std::int32_t segment, std::int32_t frequency,
                                          SegmentPrep& prep) {
  SegmentPrep source = nullptr;
  if (const ErrorCode err = source_->prepareSegment(segment, frequency, source); err != kErrNone) {
    return err;
  }
  try {
    auto p = std::make_unique<Prepared>();
    p->source = source;
    double length = 0.0;
    // A length that fails here fails again when the walk asks for it: served as it is.
    if (source_->segmentLength(segment, source, length) == kErrNone && Walkable(length) &&
        stepsOf(segment, source, length, p->runs)) {
      p->shifted = true;
      // Runs are laid end to end: runs 3 to 5 and 10 to 11 give servedFirst 0 and 3, five served
      // steps in all.
      double served = 0.0;
      for (const StepRun& run : p->runs) {
        p->servedFirst.push_back(served);
        served += run.last - run.first + 1.0;
      }
      if (!p->runs.empty()) {
        // The last served step, and the source's fraction past it when the run ends where
        // the segment does.
        const double whole = std::floor(length);
        // Continuing that example with a source length of 11.4, the last run ends at 11, the
        // length's floor, so the served length is 4 + 0.4 = 4.4; ending earlier it would be 4.
        p->length = served - 1.0 + (p->runs.back().last == whole ? length - whole : 0.0);
      }
    }
    prep = p.release();
    return kErrNone;
  } catch (const std::bad_alloc&) {
    // Releasing the source's preparation here leaves nothing behind when allocation fails; prep is
    // not set.
    source_->releaseSegment(segment, source);
    return kErrOutOfMemory;
  }
}

ErrorCode ReachServedPath::segmentLength(std::int32_t segment, SegmentPrep prep, double& length) {
  const auto& p = *static_cast<const Prepared*>(prep);
  if (!p.shifted) {
    return source_->segmentLength(segment, p.source, length);
  }
  length = p.length;
  return kErrNone;
}

double ReachServedPath::sourceStep(SegmentPrep prep, double t) const noexcept {
  const auto& p = *static_cast<const Prepared*>(prep);
  if (!p.shifted) {
    return t;
  }
  if (p.runs.empty()) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  // The run the served step falls in: the last that starts at or before it.
  const auto after = std::upper_bound(p.servedFirst.begin(), p.servedFirst.end(), t);
  const auto i = after == p.servedFirst.begin()
                     ? 0
                     : static_cast<std::size_t>(after - p.servedFirst.begin()) - 1;
  return p.runs[i].first + (t - p.servedFirst[i]);
}

ErrorCode ReachServedPath::evaluateAt(std::int32_t segment, SegmentPrep prep, double t,
                                      PathPoint& point) {
  const auto& p = *static_cast<const Prepared*>(prep);
  // With nothing reachable, every point lies far before the picture's first column and row, with a
  // unit direction, so the walk lands nowhere in it.
  if (p.shifted && p.runs.empty()) {
    point = {kFarOutside, kFarOutside, 1.0, 0.0};
    return kErrNone;
  }
  return source_->evaluateAt(segment, p.source, sourceStep(prep, t), point);
}

ErrorCode ReachServedPath::releaseSegment(std::int32_t segment, SegmentPrep prep) {
  std::unique_ptr<Prepared> p(static_cast<Prepared*>(prep));
  return source_->releaseSegment(segment, p->source);
}

}  // namespace boxwander::minihost
