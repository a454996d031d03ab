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

// Mask kMaskId across a w x h layer, and the drawing controls.
void UseDrawingScene(Host& host, std::int32_t width = kSmallWidth,
                     std::int32_t height = kSmallHeight);

// A ready host (ReadyHost) with the drawing scene.
std::unique_ptr<Host> DrawingHost(const std::string& modulePath, std::int32_t width = kSmallWidth,
                                  std::int32_t height = kSmallHeight);

}  // namespace boxwander::validate
