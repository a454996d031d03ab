#pragma once

#include <cstdint>
#include <string>

#include "render/render_core.h"

namespace boxwander::cli {

// The chain of one frame as JSON: frame, rectCount, halfWidthTotal, error (the walk's host
// error code, 0 when none) and the records in list order, each with its anchor, centre and
// half sizes.
std::string ChainJson(const PlacedChain& placed, std::int32_t frame);

}  // namespace boxwander::cli
