#pragma once

#include "geometry/mask_path.h"
#include "host/host_interface.h"
#include "minihost/interrupt.h"

namespace boxwander::minihost {

// A path walked outside a frame (the tool's chain view) answers a due interrupt as the
// host's path suite does inside one: the next preparation, length or evaluation is
// PF_Interrupt_CANCEL, so the walk stops there.
class InterruptiblePath final : public MaskPath {
 public:
  InterruptiblePath(MaskPath& path, const Interrupt& interrupt) noexcept
      : path_(path), interrupt_(interrupt) {}

  ErrorCode segmentCount(std::int32_t& count) override { return path_.segmentCount(count); }
  ErrorCode prepareSegment(std::int32_t segment, std::int32_t frequency,
                           SegmentPrep& prep) override {
    return interrupt_.due() ? PF_Interrupt_CANCEL : path_.prepareSegment(segment, frequency, prep);
  }
  ErrorCode segmentLength(std::int32_t segment, SegmentPrep prep, double& length) override {
    return interrupt_.due() ? PF_Interrupt_CANCEL : path_.segmentLength(segment, prep, length);
  }
  ErrorCode evaluateAt(std::int32_t segment, SegmentPrep prep, double t,
                       PathPoint& point) override {
    return interrupt_.due() ? PF_Interrupt_CANCEL : path_.evaluateAt(segment, prep, t, point);
  }
  ErrorCode releaseSegment(std::int32_t segment, SegmentPrep prep) override {
    return path_.releaseSegment(segment, prep);
  }
  bool reachableStretch(std::int32_t segment, SegmentPrep prep, std::int32_t width,
                        std::int32_t height, ArcStretch& stretch) override {
    return path_.reachableStretch(segment, prep, width, height, stretch);
  }

 private:
  MaskPath& path_;
  const Interrupt& interrupt_;
};

}  // namespace boxwander::minihost
