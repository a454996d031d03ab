#include "minihost/shapes/unwalkable_piece.h"

#include "common/correctly_rounded_hypot.h"
#include "geometry/walkable_length.h"
#include "minihost/shapes/shape_measure.h"

namespace boxwander::shapes {
namespace {

double Distance(ShapePoint a, ShapePoint b) {
  return CorrectlyRoundedHypot(b.x - a.x, b.y - a.y);
}

}  // namespace

std::optional<LongPiece> FirstUnwalkablePiece(const MaskShape& shape) {
  for (std::int32_t i = 0; i < PieceCount(shape); ++i) {
    const ShapePiece piece = PieceOf(shape, i);
    double length = 0.0;
    if (piece.straight) {
      length = PieceLength(piece);
    } else {
      // An arc is no longer than its control polygon: only a polygon near the limit needs
      // the arc-length table.
      const double polygon = Distance(piece.p0, piece.p1) + Distance(piece.p1, piece.p2) +
                             Distance(piece.p2, piece.p3);
      length = polygon < 0.5 * kLongestWalkable ? polygon : PieceLength(piece);
    }
    if (!Walkable(length)) {
      return LongPiece{i, length};
    }
  }
  return std::nullopt;
}

}  // namespace boxwander::shapes
