#pragma once

namespace boxwander {

// The angle of (x, y) in radians, as the C function atan2(y, x) with its results for zeros,
// infinities and NaN, computed in double-double arithmetic from +, -, * and / alone: the
// same bits on every platform. Before its one rounding the angle is within about 2^-100 of
// the exact value, so the result is the correctly rounded one unless the exact angle lies
// that close to a midpoint between two doubles (or is subnormal).
double PortableAtan2(double y, double x) noexcept;

}  // namespace boxwander
