#pragma once

#include <cstdint>
#include <optional>

#include "minihost/shapes/mask_shape.h"

namespace boxwander::shapes {

struct LongPiece {
  std::int32_t index = 0;  // from 0
  double length = 0.0;     // as ShapePath serves it
};

// The first piece of the shape that the walk cannot step along exactly: its arc length, as
// ShapePath measures it, is 2^53 or more (or not a number), where t + 1 == t. The walk
// gives such a segment no samples, so nothing is drawn along it. None when every piece can
// be walked.
std::optional<LongPiece> FirstUnwalkablePiece(const MaskShape& shape);

}  // namespace boxwander::shapes
