#pragma once

// What the render checks look for in a picture, each answering with the first offending
// pixel ("pixel (3, 4): alpha 40000") or nothing.

#include <optional>
#include <string>

#include "host/host_interface.h"
#include "minihost/world.h"

namespace boxwander::validate {

// A float channel of output that is NaN or infinite where input's pixel at the same place
// is finite in every channel. Other depths have nothing to find.
std::optional<std::string> FirstNonFinite(const minihost::World& output,
                                          const minihost::World& input);

// An alpha beyond full scale: above 32768 in 16-bit, outside 0 to 1 in float. An 8-bit
// alpha cannot leave its range.
std::optional<std::string> FirstAlphaOutOfRange(const minihost::World& output);

// A pixel of after that differs from before outside the rectangle keep (both worlds of one
// depth and size), or a guard byte or row padding of after that was overwritten.
std::optional<std::string> FirstWriteOutside(const minihost::World& before,
                                             const minihost::World& after, const PF_LRect& keep);

}  // namespace boxwander::validate
