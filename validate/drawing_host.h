#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "validate/scene.h"

namespace boxwander::validate {

// The small layer most checks render: big enough for a chain of a dozen rectangles, small
// enough that a check can afford hundreds of frames.
inline constexpr std::int32_t kSmallWidth = 64;
inline constexpr std::int32_t kSmallHeight = 48;

// A ready host (ReadyHost) whose mask kMaskId runs across a w x h layer, with the drawing
// controls set.
std::unique_ptr<Host> DrawingHost(const std::string& modulePath, std::int32_t width = kSmallWidth,
                                  std::int32_t height = kSmallHeight);

}  // namespace boxwander::validate
