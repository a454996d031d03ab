#pragma once

#include <cstdint>
#include <functional>

#include "common/error_code.h"
#include "draw/choices.h"
#include "draw/draw_frame.h"
#include "draw/rasterize.h"
#include "geometry/chain.h"
#include "geometry/rect_list.h"

namespace boxwander {

// Progress report after each counted rectangle: (done, total) -> 0 to go on; anything
// else is the render's result, and no further report is made (drawing goes on).
using ProgressFn = std::function<ErrorCode(std::int32_t done, std::int32_t total)>;

// Scales a record's sides about (anchorX, anchorY) by ratio.
RectSpan ShrinkSpan(const RectRecord& record, std::int32_t anchorX, std::int32_t anchorY,
                    double ratio) noexcept;

// What Time and Mode allow before the walk: in the first half how much is shown, in the
// second how much has gone (rectangles in Discrete 2, half-width pixels otherwise).
struct RevealBudget {
  bool firstHalf = true;
  std::int32_t budget = 0;
};
RevealBudget ComputeRevealBudget(std::int32_t mode, double time, std::int32_t rectCount,
                                 std::int32_t halfWidthTotal) noexcept;

// The anchor a vanishing rectangle shrinks toward: the next record's, or for the last
// record its own anchor mirrored through its centre.
RectSpan TailSpan(const RectRecord& record, const RectNode* next, double ratio) noexcept;

// Visits the chain in order and calls visit(record, span) for every rectangle that Time
// leaves visible, whole or shrunk; reports progress per counted rectangle. Returns 0 or the
// first non-zero progress result, which stops the reports but not the visits.
template <class Visit>
ErrorCode VisitVisibleRects(const Chain& chain, std::int32_t mode, double time,
                            const ProgressFn& progress, Visit&& visit) {
  const bool continuous = mode == kModeContinuous;
  const bool byCount = mode == kModeDiscrete2;
  const RevealBudget start = ComputeRevealBudget(mode, time, chain.rectCount, chain.halfWidthTotal);
  const bool firstHalf = start.firstHalf;
  // 64 bits: subtracting a half width from a saturated budget must not overflow.
  std::int64_t budget = start.budget;
  bool stopped = false;
  std::int32_t handled = 0;
  ErrorCode result = kErrNone;

  for (const RectNode* node = chain.rects.first(); node != nullptr; node = node->next) {
    const RectRecord record = node->record;
    std::int64_t visibleWidth = record.halfWidth;
    bool tailPending = false;

    if (!byCount) {
      if (firstHalf) {
        budget -= record.halfWidth;
        if (budget < 0) {
          visibleWidth = record.halfWidth + budget;
          stopped = true;
        }
      } else if (!stopped) {
        budget -= record.halfWidth;
        if (budget > 0) {
          continue;  // already gone
        }
        visibleWidth = -budget;
        tailPending = stopped = true;
      }
    } else {
      if (firstHalf) {
        if (handled >= budget) {
          stopped = true;
        }
      } else if (!stopped) {
        if (handled < budget) {
          ++handled;  // already gone, yet counted for progress
          continue;
        }
        tailPending = stopped = true;
      }
    }

    const double ratio = static_cast<double>(visibleWidth) / record.halfWidth;
    if (continuous && firstHalf && stopped) {
      visit(record, ShrinkSpan(record, record.anchorX, record.anchorY, ratio));
    } else if (continuous && tailPending) {
      visit(record, TailSpan(record, node->next, ratio));
    } else {
      visit(record, WholeSpan(record));
    }

    if (firstHalf && stopped) {
      break;  // the growing rectangle is the last one drawn and is not counted
    }
    ++handled;
    if (result == kErrNone && progress) {
      result = progress(handled, chain.rectCount);
    }
  }
  return result;
}

// Draws the part of the chain that time and mode leave visible into frame's output.
// Returns 0 or the first non-zero progress result. progress may be empty.
ErrorCode DrawVisibleRects(const DrawFrame& frame, const Chain& chain, std::int32_t mode,
                           double time, const ProgressFn& progress);

}  // namespace boxwander
