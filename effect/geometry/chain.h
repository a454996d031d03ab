#pragma once

#include <cstdint>

#include "geometry/rect_list.h"

namespace boxwander {

// The chain a path walk places: the rectangles in placement order and the two totals the
// time reveal measures it by.
struct Chain {
  RectList rects;
  std::int32_t rectCount = 0;
  std::int32_t halfWidthTotal = 0;  // saturates at the 32-bit maximum
};

}  // namespace boxwander
