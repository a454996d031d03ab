/*
 * Measures mask shapes. BoundsOf takes each piece's box from its ends and from the parameters
 * where the derivative vanishes on each axis. LengthOf sums piece lengths: a chord for straight
 * pieces, the quadrature table for curves. WhollyOutside asks the halving reach search whether any
 * piece can come near the picture.
 */
#include "minihost/shapes/shape_measure.h"

#include <algorithm>
#include <cmath>

#include "common/correctly_rounded_hypot.h"
#include "minihost/shapes/cubic_arc_length.h"
#include "minihost/shapes/curve_reach.h"

namespace boxwander::shapes {
namespace {

double At(double p0, double p1, double p2, double p3, double t) {
  const double s = 1.0 - t;
  return s * s * s * p0 + 3.0 * s * s * t * p1 + 3.0 * s * t * t * p2 + t * t * t * p3;
}

// One axis of a cubic: its ends and every turning point in 0..1 widen [low, high].
void Widen(double p0, double p1, double p2, double p3, double& low, double& high) {
  const auto take = [&](double v) {
    low = std::min(low, v);
    high = std::max(high, v);
  };
  take(p0);
  take(p3);
  // B'(t) / 3 = a t^2 + b t + c on the control point differences.
  const double d0 = p1 - p0;
  const double d1 = p2 - p1;
  const double d2 = p3 - p2;
  const double a = d0 - 2.0 * d1 + d2;
  const double b = 2.0 * (d1 - d0);
  const double c = d0;
  const auto inside = [&](double t) {
    if (t > 0.0 && t < 1.0)
      take(At(p0, p1, p2, p3, t));
  };
  // With a negligible quadratic term the derivative is linear, with its one root at -c/b. The
  // 1e-300 keeps an all-zero derivative in this branch rather than dividing by a zero a below.
  if (std::abs(a) < 1e-12 * (std::abs(b) + std::abs(c) + 1e-300)) {
    if (b != 0.0)
      inside(-c / b);
    return;
  }
  const double discriminant = b * b - 4.0 * a * c;
  // No real root means the axis is monotone, so its ends already bound it.
  if (discriminant < 0.0)
    return;
  const double root = std::sqrt(discriminant);
  inside((-b + root) / (2.0 * a));
  inside((-b - root) / (2.0 * a));
}

}  // namespace

ShapeBox BoundsOf(const MaskShape& shape) {
  // front() needs a vertex; a shape without pieces keeps the box of that one point.
  const ShapePoint first = shape.vertices.front().position;
  ShapeBox box{first, first};
  for (std::int32_t k = 0; k < PieceCount(shape); ++k) {
    const ShapePiece p = PieceOf(shape, k);
    Widen(p.p0.x, p.p1.x, p.p2.x, p.p3.x, box.min.x, box.max.x);
    Widen(p.p0.y, p.p1.y, p.p2.y, p.p3.y, box.min.y, box.max.y);
  }
  return box;
}

double PieceLength(const ShapePiece& piece) {
  return piece.straight ? CorrectlyRoundedHypot(piece.p3.x - piece.p0.x, piece.p3.y - piece.p0.y)
                        : CubicArcLength(piece).length();
}

double LengthOf(const MaskShape& shape) {
  double length = 0.0;
  for (std::int32_t k = 0; k < PieceCount(shape); ++k) {
    length += PieceLength(PieceOf(shape, k));
  }
  return length;
}

bool WhollyOutside(const MaskShape& shape, std::int32_t width, std::int32_t height) {
  if (PieceCount(shape) == 0) {
    // A lone vertex has no piece to search, so it is tested directly against the picture widened
    // by one pixel on each side.
    const ShapePoint v = shape.vertices.front().position;
    return !(v.x > -1.0 && v.x < width + 1.0 && v.y > -1.0 && v.y < height + 1.0);
  }
  for (std::int32_t k = 0; k < PieceCount(shape); ++k) {
    const ParameterRange reach = ReachableParameters(PieceOf(shape, k), width, height);
    // One piece with a non-empty range is enough to make the shape reachable.
    if (reach.from <= reach.to)
      return false;
  }
  return true;
}

}  // namespace boxwander::shapes
