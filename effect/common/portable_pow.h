#pragma once

namespace boxwander {

// x raised to y, with the C function's results for every special case (zeros, infinities,
// NaN, negative bases), computed in double-double arithmetic from +, -, * and / alone: the
// same bits on every platform, unlike the C libraries' pow, which differ in the last bit.
// Before its one rounding the power is within about 2^-95 of the exact value, so the result
// is the correctly rounded one unless the exact power lies that close to a midpoint between
// two doubles (integer powers that are exact midpoints, results in the subnormal range).
double PortablePow(double x, double y) noexcept;

}  // namespace boxwander
