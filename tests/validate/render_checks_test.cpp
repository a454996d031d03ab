// The parameter, buffer, thread and time checks: what they look for in a picture and which
// control values they sweep, and that our own module passes them all at the cheapest level
// and at the default one.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/common/module_host.h"
#include "validate/check.h"
#include "validate/control_points.h"
#include "validate/pixel_judges.h"

namespace boxwander::validate {
namespace {

using test::ReadyHost;

// Writes the first four columns of every row, exactly the request {0, 0, 4, 3} used below, so a
// judge must report none of these writes.
void FillRequest(World& w) {
  for (std::int32_t y = 0; y < w.height(); ++y) {
    for (std::int32_t x = 0; x < 4; ++x) {
      w.at<Pixel16>(x, y) = {1, 2, 3, 4};
    }
  }
}

TEST(PixelJudges, FindAWriteOutsideTheRequestWhereverItLands) {
  // A 5 x 3 16-bit output whose request is its left 4 columns; rows padded by one pixel.
  const World before = MarkedWorld(PixelFormat::k16, 5, 3, 8);
  // Left, top, right, bottom: columns 0 to 3 and rows 0 to 2, leaving column 4 and the padding
  // outside.
  const PF_LRect request{0, 0, 4, 3};
  struct Case {
    const char* name;
    std::function<void(World&)> write;
    bool found;
  };
  const Case cases[] = {
      {"nothing", [](World&) {}, false},
      {"every pixel of the request", [](World& w) { FillRequest(w); }, false},
      {"the column right of the request", [](World& w) { w.at<Pixel16>(4, 1).red = 9; }, true},
      {"the row padding", [](World& w) { w.data()[w.rowBytes() - 1] ^= 1; }, true},
      {"the guard byte before the first row", [](World& w) { w.data()[-1] ^= 1; }, true},
      {"the guard byte after the last row", [](World& w) { w.data()[3 * w.rowBytes()] ^= 1; },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an untouched copy, so writes never add up across cases.
    World after = before;
    c.write(after);
    EXPECT_EQ(FirstWriteOutside(before, after, request).has_value(), c.found);
  }
}

TEST(PixelJudges, FindAlphaBeyondFullScaleAndNonFiniteFloats) {
  World deep(PixelFormat::k16, 2, 2);
  // 32768 is full scale for 16-bit alpha here, so it must pass and one above it must not.
  deep.at<Pixel16>(1, 1).alpha = 32768;
  EXPECT_EQ(FirstAlphaOutOfRange(deep), std::nullopt) << "full scale is in range";
  deep.at<Pixel16>(1, 1).alpha = 32769;
  EXPECT_EQ(FirstAlphaOutOfRange(deep), "pixel (1, 1) has alpha 32769");

  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float alpha, red;  // of pixel (1, 0); the input's there is finite unless inputNaN
    bool inputNaN;
    bool alphaOut, nonFinite;
  };
  const Case cases[] = {
      {1.0f, 7.5f, false, false, false},  // colours above 1 are fine in float
      {1.0001f, 0.5f, false, true, false}, {-0.0001f, 0.5f, false, true, false},
      {nan, 0.5f, false, true, true},      {0.5f, inf, false, false, true},
      {0.5f, nan, true, false, false},  // NaN in, NaN out: not the module's doing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.alpha) + " " + std::to_string(c.red));
    World in(PixelFormat::kFloat, 2, 1);
    World out(PixelFormat::kFloat, 2, 1);
    out.at<PixelFloat>(1, 0) = {c.alpha, c.red, 0.0f, 0.0f};
    if (c.inputNaN) {
      in.at<PixelFloat>(1, 0).red = nan;
    }
    EXPECT_EQ(FirstAlphaOutOfRange(out).has_value(), c.alphaOut);
    EXPECT_EQ(FirstNonFinite(out, in).has_value(), c.nonFinite);
  }
}

TEST(ControlPoints, TakeTheDeclaredValidRangesAndReplayWithTheSeed) {
  const auto host = ReadyHost();
  // Valid ranges, not the sliders' narrower ones: Max Width's slider ends at 500.
  struct Case {
    ParamIndex index;
    const char* minimum;
    const char* maximum;
    const char* dephault;
  };
  const Case cases[] = {
      {ParamIndex::MaxWidth, "2", "5000", "50"},
      {ParamIndex::Mode, "1", "3", "1"},
      {ParamIndex::Time, "0", "6553600", "3276800"},
      {ParamIndex::EdgeBrightness, "0", "10", "1"},
      {ParamIndex::EdgeColor, "(0, 0, 0, 0)", "(255, 255, 255, 255)", "(255, 255, 255, 255)"},
      {ParamIndex::Path, "0", "1", "0"},
  };
  // One generator serves every case, so each case draws from the state the case before left; seed
  // 5 keeps the whole run repeatable.
  std::mt19937_64 random(5);
  for (const Case& c : cases) {
    // The points start with the declared minimum, maximum and default, in that order; with 2
    // passed the list holds five, and the last two are not checked here.
    const std::vector<ControlPoint> points =
        ControlPoints(host->params(), ToInt(c.index), kMaskId, 2, random);
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(DescribeValue(points[0].value), c.minimum);
    EXPECT_EQ(DescribeValue(points[1].value), c.maximum);
    EXPECT_EQ(DescribeValue(points[2].value), c.dephault);
  }

  // The same seed draws the same settings; another seed others.
  const auto names = [&](std::uint64_t seed) {
    std::mt19937_64 r(seed);
    std::vector<std::string> all;
    for (const auto& s : EachControlAlone(host->params(), kMaskId, 3, r)) {
      all.push_back(s.name);
    }
    for (const auto& s : ControlsTogether(host->params(), kMaskId, 3, 3, r)) {
      all.push_back(s.name);
    }
    return all;
  };
  EXPECT_EQ(names(11), names(11));
  EXPECT_NE(names(11), names(12));
}

// The parameterised test below picks checks by index, so this must build the same list in the same
// order on every call.
std::vector<Check> RenderChecks() {
  std::vector<Check> all;
  for (auto group : {ParameterChecks, BufferChecks, ThreadChecks, TimeChecks}) {
    for (Check& c : group()) {
      all.push_back(std::move(c));
    }
  }
  return all;
}

// Failures, then notes, then the skip reason, each on its own line; a clean run gives an empty
// string.
std::string Report(const CheckContext& ctx) {
  std::string text;
  for (const std::string& line : ctx.failures()) {
    text += "  failed: " + line + "\n";
  }
  for (const std::string& line : ctx.notes()) {
    text += "  note: " + line + "\n";
  }
  if (!ctx.skipReason().empty()) {
    text += "  skipped: " + ctx.skipReason() + "\n";
  }
  return text;
}

class RenderCheck : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RenderCheck, PassesOnOurModuleAtLevelsOneAndFive) {
  // A copy taken by index, run at both levels with the same seed and a fresh context each time.
  const Check check = RenderChecks().at(GetParam());
  for (const int level : {1, 5}) {
    SCOPED_TRACE("level " + std::to_string(level));
    CheckContext ctx(BOXWANDER_MODULE_PATH, 20261213, level);
    check.run(ctx);
    EXPECT_FALSE(ctx.failed()) << Report(ctx);
    EXPECT_EQ(ctx.skipReason(), "") << Report(ctx);
  }
}

// One test per render check; hyphens become underscores because test names accept only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Checks, RenderCheck,
                         ::testing::Range<std::size_t>(0, RenderChecks().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           std::string name = RenderChecks().at(info.param).id;
                           for (char& c : name) {
                             c = c == '-' ? '_' : c;
                           }
                           return name;
                         });

}  // namespace
}  // namespace boxwander::validate
