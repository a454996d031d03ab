#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/mask_path.h"
#include "minihost/reachable_steps.h"

namespace boxwander::minihost {

// A mask path served for a render into a width x height picture: each segment is served
// with only the whole steps that can land in the picture, in their order, so the walk's
// one evaluation per unit of arc length costs what the picture shows, however far away or
// long the mask is. The walk ignores a sample whose truncated pixel lies outside the
// picture, so it sees the same points where they matter, in the same order.
//
// Served step t' of a segment is the source's step t = first + (t' - its start) of the
// run it falls in, evaluated by the source at that very t: bit for bit the same point. A
// segment none of whose steps can land in the picture is served as one point far outside
// (length 0). A segment whose source cannot tell its reach, or whose length is not
// walkable, is served as it is.
class ReachServedPath final : public MaskPath {
 public:
  ReachServedPath(std::shared_ptr<MaskPath> source, std::int32_t width, std::int32_t height);

  ErrorCode segmentCount(std::int32_t& count) override;
  ErrorCode prepareSegment(std::int32_t segment, std::int32_t frequency,
                           SegmentPrep& prep) override;
  ErrorCode segmentLength(std::int32_t segment, SegmentPrep prep, double& length) override;
  ErrorCode evaluateAt(std::int32_t segment, SegmentPrep prep, double t, PathPoint& point) override;
  ErrorCode releaseSegment(std::int32_t segment, SegmentPrep prep) override;

  // The source step a served step stands for: the served step itself when the segment is
  // served as it is, not a number when it is the one point outside. For tests.
  double sourceStep(SegmentPrep prep, double t) const noexcept;

 private:
  struct Prepared;
  bool stepsOf(std::int32_t segment, SegmentPrep source, double length, std::vector<StepRun>& runs);

  std::shared_ptr<MaskPath> source_;
  std::int32_t width_;
  std::int32_t height_;
};

}  // namespace boxwander::minihost
