#include "cli/controls/frame_name.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace boxwander::cli {
namespace {

TEST(FrameName, HashAtAndPrintfFieldsTakeTheFrameNumber) {
  const struct {
    const char* pattern;
    std::int32_t frame;
    const char* name;
  } cases[] = {
      {"out/frame.####.png", 7, "out/frame.0007.png"},
      {"out/frame.@@@@.png", 7, "out/frame.0007.png"},
      {"out/frame.%04d.png", 7, "out/frame.0007.png"},
      {"f.%d.png", 7, "f.7.png"},
      {"f.%010d.exr", 1001, "f.0000001001.exr"},
      // Wider than the field when the number needs it.
      {"f#.png", 123, "f123.png"},
      {"f@.png", 123, "f123.png"},
      {"f%02d.png", 123, "f123.png"},
      {"a##/b###.exr", 5, "a05/b005.exr"},
      {"a@@/b%03d.##.exr", 5, "a05/b005.05.exr"},
      // A '#' run counts digits, printf's width counts the sign too.
      {"f.####.exr", -7, "f.-0007.exr"},
      {"f.@@@@.exr", -7, "f.-0007.exr"},
      {"f.%04d.exr", -7, "f.-007.exr"},
      {"f.%d.exr", -7, "f.-7.exr"},
      {"f.#.exr", -2147483647 - 1, "f.-2147483648.exr"},
      // What is not a field stays as written.
      {"still.png", 5, "still.png"},
      {"50%.png", 5, "50%.png"},
      {"f.%4d.png", 5, "f.%4d.png"},
      {"f.%s.png", 5, "f.%s.png"},
      {"f.%0d.png", 5, "f.%0d.png"},
      {"f.%0999d.png", 5, "f.%0999d.png"},
      {"f.%", 5, "f.%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(FrameFileName(c.pattern, c.frame), c.name);
    EXPECT_EQ(HasFrameNumber(c.pattern), std::string(c.pattern) != c.name);
  }
}

}  // namespace
}  // namespace boxwander::cli
