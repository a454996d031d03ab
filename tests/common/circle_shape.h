#pragma once

#include "minihost/shapes/mask_shape.h"

namespace boxwander::test {

// A circle of radius r through (x, y), its centre to the right: four cubic pieces, closed,
// leaving (x, y) downwards.
inline shapes::MaskShape Circle(double x, double y, double r) {
  const double k = 0.5522847498 * r;
  return {{{{x, y}, {0, -k}, {0, k}},
           {{x + r, y + r}, {-k, 0}, {k, 0}},
           {{x + 2 * r, y}, {0, k}, {0, -k}},
           {{x + r, y - r}, {k, 0}, {-k, 0}}},
          true};
}

}  // namespace boxwander::test
