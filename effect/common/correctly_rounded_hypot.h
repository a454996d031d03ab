#pragma once

namespace boxwander {

// sqrt(x^2 + y^2) exact, rounded once to the nearest double (ties to even): the same bits
// on every platform, unlike the C libraries' hypot, which differ in the last bit. As the C
// function: +infinity if either argument is infinite (NaN or not), else NaN if either is
// NaN; +0 for two zeros; no overflow or underflow unless the result itself overflows or is
// subnormal.
double CorrectlyRoundedHypot(double x, double y) noexcept;

}  // namespace boxwander
