#pragma once

namespace boxwander {

// The walk steps along a segment by whole arc lengths t = 0, 1, 2, ...; a double holds every
// whole number exactly only below 2^53, where t + 1 still differs from t.
inline constexpr double kLongestWalkable = 9007199254740992.0;

// Whether a segment of this length can be stepped along: not when it is not a number,
// negative, infinite or 2^53 or longer.
inline bool Walkable(double length) noexcept {
  return length >= 0.0 && length < kLongestWalkable;
}

}  // namespace boxwander
