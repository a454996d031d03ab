#pragma once

#include <cstdint>

#include "common/error_code.h"
#include "geometry/chain.h"
#include "geometry/coverage_map.h"
#include "geometry/mask_path.h"
#include "geometry/placement.h"
#include "geometry/random_generator.h"

namespace boxwander {

// The arc-length step frequency handed to prepareSegment.
inline constexpr std::int32_t kPathFrequency = 100;

// Walks every segment of the path in steps of 1.0 arc length and places a rectangle
// wherever a sample leaves the last one, appending it to chain. The walk starts coverage
// afresh for a width x height image; chain must be empty and the generators seeded.
// Returns the first failing path call's code (the chain then holds what was placed before). With an
// error already pending the walk makes no path call. A segment whose length is not finite, or so
// long that adding 1.0 no longer advances t, gets no samples. Where the path tells which stretch of
// a segment can reach the image, only the samples t = 0, 1, 2 ... inside it are evaluated: the
// others could place nothing.
ErrorCode WalkPath(MaskPath& path, const ChainSettings& settings, std::int32_t width,
                   std::int32_t height, CoverageMap* coverage, RandomGenerator& width_rng,
                   RandomGenerator& ratio_rng, Chain& chain, ErrorCode error);

}  // namespace boxwander
