#pragma once

#include <string>

namespace boxwander::cli {

// Whether a PNG file's chunks run whole up to its end chunk (IEND). OpenImageIO's reader
// stops after the pixel data, so a file cut after it would read as complete.
bool PngReachesItsEnd(const std::string& path);

}  // namespace boxwander::cli
