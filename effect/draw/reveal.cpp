/*
 * Turns a placed chain into what is drawn at one time value. ComputeRevealBudget converts Time and
 * Mode into a budget that VisitVisibleRects spends rectangle by rectangle. ShrinkSpan scales a
 * partly shown rectangle's sides about an anchor, and TailSpan chooses that anchor for the
 * rectangle vanishing in the second half. DrawVisibleRects dispatches on pixel depth once and
 * passes each visited rectangle and its span to DrawRectangleOf.
 */
#include "draw/reveal.h"

#include <cmath>
#include <cstdint>

#include "common/truncate.h"
#include "draw/pixel.h"

namespace boxwander {
namespace {

// Offsets of two or more pixels scale to ceil(offset * ratio + 0.5); -1, 0 and 1 stay.
std::int64_t ScaleOffset(std::int64_t offset, double ratio) noexcept {
  if (offset >= -1 && offset <= 1) {
    return offset;
  }
  // Example: offset 5 at ratio 0.5 gives ceil(2.5 + 0.5) = 3, and -5 gives ceil(-2.5 + 0.5) = -2.
  return TruncateToInt32(std::ceil(static_cast<double>(offset) * ratio + 0.5));
}

}  // namespace

RectSpan ShrinkSpan(const RectRecord& record, std::int32_t anchorX, std::int32_t anchorY,
                    double ratio) noexcept {
  const std::int64_t ax = anchorX;
  const std::int64_t ay = anchorY;
  const std::int64_t l = ScaleOffset(std::int64_t{record.centerX} - record.halfWidth - ax, ratio);
  const std::int64_t r = ScaleOffset(std::int64_t{record.centerX} + record.halfWidth - ax, ratio);
  const std::int64_t t = ScaleOffset(std::int64_t{record.centerY} - record.halfHeight - ay, ratio);
  const std::int64_t b = ScaleOffset(std::int64_t{record.centerY} + record.halfHeight - ay, ratio);
  const std::int64_t left = l + ax;
  const std::int64_t right = r + ax;
  const std::int64_t top = t + ay;
  const std::int64_t bottom = b + ay;
  // With left 2 and right 7, cx is 4 and the spans are 2 and 3, so both sides stay exactly where
  // they were scaled to.
  const std::int64_t cx = (left + right) / 2;  // truncated toward zero
  const std::int64_t cy = (top + bottom) / 2;
  return {SaturateToInt32(cx),         SaturateToInt32(cy),       SaturateToInt32(cx - left),
          SaturateToInt32(right - cx), SaturateToInt32(cy - top), SaturateToInt32(bottom - cy)};
}

RectSpan TailSpan(const RectRecord& record, const RectNode* next, double ratio) noexcept {
  if (next != nullptr) {
    return ShrinkSpan(record, next->record.anchorX, next->record.anchorY, ratio);
  }
  // Example: anchor (10, 5) and centre (14, 5) mirror to (18, 5), so the rectangle shrinks toward
  // its far side.
  const std::int32_t mirroredX = SaturateToInt32(2 * std::int64_t{record.centerX} - record.anchorX);
  const std::int32_t mirroredY = SaturateToInt32(2 * std::int64_t{record.centerY} - record.anchorY);
  return ShrinkSpan(record, mirroredX, mirroredY, ratio);
}

RevealBudget ComputeRevealBudget(std::int32_t mode, double time, std::int32_t rectCount,
                                 std::int32_t halfWidthTotal) noexcept {
  RevealBudget out;
  // Time 0.5 still counts as the first half, with f 0.5, so the whole total is shown.
  out.firstHalf = time <= 0.5;
  const double f = out.firstHalf ? time : time - 0.5;
  // 2 * total is formed in 64 bits: the doubled total may not fit 32.
  if (mode == kModeDiscrete2) {
    // Example: 10 rectangles at time 0.25 give floor(20 * 0.25) = 5.
    out.budget = TruncateToInt32(std::floor(static_cast<double>(2 * std::int64_t{rectCount}) * f));
  } else {
    // Adding 0.5 before the floor rounds the pixel budget to nearest.
    out.budget = TruncateToInt32(
        std::floor(static_cast<double>(2 * std::int64_t{halfWidthTotal}) * f + 0.5));
  }
  return out;
}

ErrorCode DrawVisibleRects(const DrawFrame& frame, const Chain& chain, std::int32_t mode,
                           double time, const ProgressFn& progress) {
  // One depth dispatch per chain; every rectangle then draws with the depth known.
  return VisitFormat(frame.format, [&]<class P>(PixelTag<P>) {
    return VisitVisibleRects(chain, mode, time, progress,
                             [&](const RectRecord& record, const RectSpan& span) {
                               DrawRectangleOf<P>(frame, record, span);
                             });
  });
}

}  // namespace boxwander
