#include "cli/io/declared_size.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "tests/cli/failure_of.h"

namespace boxwander::cli {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

TEST(DeclaredSize, IsCheckedIn64BitsWithoutWrappingAround) {
  struct Case {
    const char* name;
    DeclaredPicture picture;
    PixelFormat depth;
    std::int64_t maxPixels;
    bool refused;
  };
  const Case cases[] = {
      {"at the default limit", {30000, 30000, 4, 1}, PixelFormat::k8, kDefaultMaxPixels, false},
      {"one row over it", {30000, 30001, 4, 1}, PixelFormat::k8, kDefaultMaxPixels, true},
      // 65536 x 65536 is 2^32: a 32-bit product would be 0.
      {"2^32 pixels", {65536, 65536, 4, 1}, PixelFormat::k8, kDefaultMaxPixels, true},
      {"2^32 pixels allowed", {65536, 65536, 4, 1}, PixelFormat::k8, std::int64_t{1} << 32, false},
      {"the largest header", {kInt32Max, kInt32Max, 4, 4}, PixelFormat::kFloat, kMax, true},
      // Pixels within the limit, but channels that take more than four would.
      {"many channels", {1000, 1000, 64, 4}, PixelFormat::kFloat, 1'000'000, true},
      {"four channels of floats", {1000, 1000, 4, 4}, PixelFormat::kFloat, 1'000'000, false},
      {"grey in float depth", {1000, 1000, 1, 1}, PixelFormat::kFloat, 1'000'000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string failure =
        FailureOf([&] { CheckDeclaredSize("f.exr", c.picture, c.depth, c.maxPixels); });
    EXPECT_EQ(!failure.empty(), c.refused) << failure;
    if (c.refused) {
      EXPECT_EQ(failure.find("f.exr: the file declares "), 0u) << failure;
      EXPECT_NE(failure.find("--max-pixels N raises the limit"), std::string::npos) << failure;
    }
  }
  // 2^62 pixels of 16 bytes and more do not fit in 64 bits.
  EXPECT_EQ(BytesToRender({kInt32Max, kInt32Max, 4, 4}, PixelFormat::kFloat), -1);
  // Samples as read, the picture, the host's two worlds and the picture written.
  EXPECT_EQ(BytesToRender({100, 10, 3, 2}, PixelFormat::k16), 1000 * (3 * 2 + 4 * 8));
}

}  // namespace
}  // namespace boxwander::cli
