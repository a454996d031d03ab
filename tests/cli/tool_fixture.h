// The boxwander tool run as a process on real files: the fixture and pictures its tests
// share.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include "cli/io/image.h"
#include "draw/pixel.h"
#include "tests/cli/image_difference.h"
#include "tests/common/spawn.h"
#include "tests/common/temp_dir.h"

namespace boxwander::cli {

namespace fs = std::filesystem;

using test::Outcome;

class Tool : public test::TempDirTest {
 protected:
  Outcome run(std::vector<std::string> args) const {
    args.insert(args.begin(), BOXWANDER_TOOL);
    return test::RunKeepingStderr(std::move(args), path("stderr.txt"));
  }
};

// One pixel of Picture: straight alpha, colour under clear pixels (i % 7 == 0).
template <class P>
P PicturePixel(std::int64_t i) {
  const auto v = static_cast<std::uint32_t>(i * 2654435761u >> 7);
  const auto c = [&](int k) { return (v >> (k * 6)) & 63; };
  const std::uint32_t alpha = i % 7 == 0 ? 0 : 40 + c(3);
  if constexpr (std::is_same_v<P, Pixel8>) {
    return {static_cast<std::uint8_t>(alpha * 2), static_cast<std::uint8_t>(c(0) * 4),
            static_cast<std::uint8_t>(c(1) * 4), static_cast<std::uint8_t>(c(2) * 4)};
  } else if constexpr (std::is_same_v<P, Pixel16>) {
    return {static_cast<std::uint16_t>(alpha * 317), static_cast<std::uint16_t>(c(0) * 511),
            static_cast<std::uint16_t>(c(1) * 509), static_cast<std::uint16_t>(c(2) * 520)};
  } else {
    return {alpha / 103.0f, c(0) / 50.0f, c(1) / 63.0f - 0.1f, c(2) / 61.0f};
  }
}

// A picture with straight alpha and colour under clear pixels, in any depth.
inline Image Picture(PixelFormat format) {
  Image image(format, 40, 24);
  VisitFormat(format, [&image]<class P>(PixelTag<P>) {
    for (std::int64_t i = 0; i < image.pixelCount(); ++i) {
      image.pixels<P>()[i] = PicturePixel<P>(i);
    }
  });
  return image;
}

}  // namespace boxwander::cli
