#pragma once

#include <cstdint>

#include "minihost/shapes/mask_shape.h"

namespace boxwander::shapes {

// The smallest axis-aligned box holding the drawn curve (not its control points).
struct ShapeBox {
  ShapePoint min;
  ShapePoint max;
};

// The box of every piece of the shape, from its ends and the parameters where its
// derivative is zero on an axis; a shape without a piece is the box of its one vertex.
// The shape needs a vertex.
ShapeBox BoundsOf(const MaskShape& shape);

// The arc length of one piece as the host serves it: a straight piece's correctly rounded
// distance (as the core's straight segments measure it), a curve's arc-length table.
double PieceLength(const ShapePiece& piece);

// The arc length of the whole shape in its own units: the sum of its pieces'.
double LengthOf(const MaskShape& shape);

// Whether no point of the shape comes within a pixel of a width x height picture, so that
// no path sample can land in it (the host's own reach test, piece by piece).
bool WhollyOutside(const MaskShape& shape, std::int32_t width, std::int32_t height);

}  // namespace boxwander::shapes
