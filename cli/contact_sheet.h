#pragma once

#include <cstdint>
#include <vector>

#include "cli/io/image.h"

namespace boxwander::cli {

// 8-bit pictures of one size side by side, `columns` to a row, on a dark ground that shows
// through where they are transparent (a chain drawn over nothing).
Image ContactSheet(const std::vector<Image>& pictures, std::int32_t columns);

}  // namespace boxwander::cli
