#pragma once

#include "common/exact_arithmetic.h"

// Double-double arithmetic: a value hi + lo with |lo| at most half an ulp of hi, about 106
// bits, from the error-free transformations alone, so the same bits on every platform.
namespace boxwander::dd {

using exact::Pair;

inline Pair Normalize(double hi, double lo) noexcept {
  return exact::TwoSum(hi, lo);
}
inline Pair Add(Pair a, Pair b) noexcept {
  const Pair s = exact::TwoSum(a.hi, b.hi);
  return Normalize(s.hi, s.lo + (a.lo + b.lo));
}
inline Pair Multiply(Pair a, Pair b) noexcept {
  const Pair p = exact::TwoProduct(a.hi, b.hi);
  return Normalize(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}
inline Pair Divide(Pair a, Pair b) noexcept {
  const double q = a.hi / b.hi;
  // a - q b, exactly up to the low parts' products.
  const Pair qb = exact::TwoProduct(q, b.hi);
  const double rest = (((a.hi - qb.hi) - qb.lo) + a.lo) - q * b.lo;
  return Normalize(q, rest / b.hi);
}
inline Pair Reciprocal(int n) noexcept {
  return Divide({1.0, 0.0}, {static_cast<double>(n), 0.0});
}

}  // namespace boxwander::dd
