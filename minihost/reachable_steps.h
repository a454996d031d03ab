#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/mask_path.h"
#include "geometry/walkable_length.h"

namespace boxwander::minihost {

// The whole arc lengths first, first + 1, ..., last of a segment, held as doubles (whole
// numbers below 2^53 are exact, and so is every step between them).
struct StepRun {
  double first = 0.0;
  double last = -1.0;
  friend bool operator==(const StepRun&, const StepRun&) = default;
};

// A path that can tell which whole steps of a prepared segment can land in a picture,
// as runs: finer than MaskPath::reachableStretch's one stretch when a segment passes the
// picture more than once.
class ReachableSteps {
 public:
  virtual ~ReachableSteps() = default;
  // Answering true promises that every whole step 0..length outside `runs` gives a point
  // whose truncated pixel lies outside the width x height picture. Runs come ascending,
  // apart, within 0..length. A path that cannot tell answers false.
  virtual bool reachableSteps(std::int32_t segment, SegmentPrep prep, std::int32_t width,
                              std::int32_t height, std::vector<StepRun>& runs) = 0;
};

// Adds the whole steps of 0..length (walkable) that lie in stretch to runs, joining the
// last run where they meet it; stretches come in ascending order. False, adding nothing, for
// a stretch that says nothing (an end not a number).
inline bool AddStepsWithin(const ArcStretch& stretch, double length, std::vector<StepRun>& runs) {
  if (std::isnan(stretch.from) || std::isnan(stretch.to)) {
    return false;
  }
  const double first = std::max(0.0, std::ceil(stretch.from));
  const double last = std::floor(std::min(length, stretch.to));
  if (!(first <= last)) {
    return true;
  }
  if (!runs.empty() && first <= runs.back().last + 1.0) {
    runs.back().last = std::max(runs.back().last, last);
  } else {
    runs.push_back({first, last});
  }
  return true;
}

}  // namespace boxwander::minihost
