#include "minihost/shapes/unwalkable_piece.h"

#include "common/correctly_rounded_hypot.h"
#include "minihost/reachable_steps.h"
#include "minihost/shapes/cubic_arc_length.h"

namespace boxwander::shapes {
namespace {

double Distance(ShapePoint a, ShapePoint b) {
  return CorrectlyRoundedHypot(b.x - a.x, b.y - a.y);
}

}  // namespace

std::optional<LongPiece> FirstUnwalkablePiece(const MaskShape& shape) {
  for (std::int32_t i = 0; i < PieceCount(shape); ++i) {
    const ShapePiece piece = PieceOf(shape, i);
    // A straight piece is measured as the core's straight segments measure it.
    double length = Distance(piece.p0, piece.p3);
    if (!piece.straight) {
      // An arc is no longer than its control polygon: only a polygon near the limit needs
      // the arc-length table.
      const double polygon = Distance(piece.p0, piece.p1) + Distance(piece.p1, piece.p2) +
                             Distance(piece.p2, piece.p3);
      length =
          polygon < 0.5 * minihost::kLongestWalkable ? polygon : CubicArcLength(piece).length();
    }
    if (!minihost::Walkable(length)) {
      return LongPiece{i, length};
    }
  }
  return std::nullopt;
}

}  // namespace boxwander::shapes
