#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace boxwander::cli {

// Whether the name takes the frame number: a run of '#' or of '@', or printf's %d or %0Nd.
bool HasFrameNumber(std::string_view pattern) noexcept;

// The name of the frame's file. A run of '#' or '@' is the frame number with one character
// per digit, zero-padded to the run's length (longer when the number needs it), the sign of
// a negative frame before the digits: "f.####.exr" and "f.@@@@.exr" at 7 are "f.0007.exr",
// at -7 "f.-0007.exr". %d and %0Nd are as printf writes them ("%04d" at -7 is "-007").
std::string FrameFileName(std::string_view pattern, std::int32_t frame);

}  // namespace boxwander::cli
