// Patches of changed pixels, applied as the page applies them, give the new frame exactly.
#include "cli/preview/frame_patch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace boxwander::cli::preview {
namespace {

std::uint32_t Get32(const std::string& data, std::size_t at) {
  std::uint32_t v = 0;
  for (int k = 3; k >= 0; --k)
    v = v << 8 | static_cast<unsigned char>(data.at(at + static_cast<std::size_t>(k)));
  return v;
}

// The page's reading of a patch, written out here on its own.
std::string Apply(std::string frame, const std::string& patch) {
  const std::uint32_t runs = Get32(patch, 0);
  std::size_t at = 4 + 8 * std::size_t{runs};
  for (std::uint32_t k = 0; k < runs; ++k) {
    const std::uint32_t first = Get32(patch, 4 + 8 * std::size_t{k});
    const std::uint32_t count = Get32(patch, 8 + 8 * std::size_t{k});
    if (count & kFillRun) {
      for (std::uint32_t p = 0; p < (count & ~kFillRun); ++p)
        frame.replace(4 * std::size_t{first + p}, 4, patch.substr(at, 4));
      at += 4;
    } else {
      frame.replace(4 * std::size_t{first}, 4 * std::size_t{count}, patch.substr(at, 4 * count));
      at += 4 * std::size_t{count};
    }
  }
  EXPECT_EQ(at, patch.size());
  return frame;
}

TEST(FramePatch, GivesTheNewFrameExactlyAtEverySize) {
  std::mt19937 random(11);
  // Small frames are compared in one pass, large ones in two halves: changes at the ends,
  // across the middle, fills and scattered pixels.
  for (const std::uint64_t pixels : {std::uint64_t{4000}, std::uint64_t{1500} * 999}) {
    SCOPED_TRACE(pixels);
    std::string before(4 * pixels, '\0');
    for (char& c : before)
      c = static_cast<char>(random());
    std::string after = before;
    const auto paint = [&](std::uint64_t first, std::uint64_t count, bool fill) {
      for (std::uint64_t p = first; p < first + count && p < pixels; ++p) {
        for (int c = 0; c < 4; ++c)
          after[4 * p + c] = fill ? static_cast<char>(40 + c) : static_cast<char>(random());
      }
    };
    paint(0, 3, false);
    paint(pixels / 2 - 70, 140, true);
    paint(pixels / 2 - 5, 9, false);
    paint(pixels - 2, 2, false);
    for (int k = 0; k < 50; ++k)
      paint(random() % pixels, 1 + random() % 30, k % 2 == 0);
    const auto patch = FramePatch(before, after);
    ASSERT_TRUE(patch);
    EXPECT_LT(patch->size(), after.size() / 4);
    EXPECT_TRUE(Apply(before, *patch) == after);
    // Nothing changed: no run at all.
    EXPECT_EQ(FramePatch(after, after), std::string(4, '\0'));
  }
}

}  // namespace
}  // namespace boxwander::cli::preview
