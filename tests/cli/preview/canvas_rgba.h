#pragma once

#include <string>

#include "cli/io/image.h"
#include "draw/pixel.h"

namespace boxwander::test {

// An 8-bit picture as the page's canvas takes it: red, green, blue, alpha.
inline std::string CanvasRgba(const cli::Image& image) {
  std::string out;
  for (std::int64_t i = 0; i < image.pixelCount(); ++i) {
    const Pixel8 p = image.pixels<Pixel8>()[i];
    out += {static_cast<char>(p.red), static_cast<char>(p.green), static_cast<char>(p.blue),
            static_cast<char>(p.alpha)};
  }
  return out;
}

}  // namespace boxwander::test
