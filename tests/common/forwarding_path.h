#pragma once

#include <cstdint>

#include "geometry/mask_path.h"

namespace boxwander::test {

// Passes the five path calls on to another path and cannot tell its reach: the base of
// test paths that watch or change one call, or that hide the reach of the path they wrap.
class ForwardingPath : public MaskPath {
 public:
  explicit ForwardingPath(MaskPath& inner) : inner_(inner) {}

  ErrorCode segmentCount(std::int32_t& count) override { return inner_.segmentCount(count); }
  ErrorCode prepareSegment(std::int32_t segment, std::int32_t frequency,
                           SegmentPrep& prep) override {
    return inner_.prepareSegment(segment, frequency, prep);
  }
  ErrorCode segmentLength(std::int32_t segment, SegmentPrep prep, double& length) override {
    return inner_.segmentLength(segment, prep, length);
  }
  ErrorCode evaluateAt(std::int32_t segment, SegmentPrep prep, double t,
                       PathPoint& point) override {
    return inner_.evaluateAt(segment, prep, t, point);
  }
  ErrorCode releaseSegment(std::int32_t segment, SegmentPrep prep) override {
    return inner_.releaseSegment(segment, prep);
  }

 protected:
  MaskPath& inner_;
};

}  // namespace boxwander::test
