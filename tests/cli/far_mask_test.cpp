// Far-away and very long masks through the tool on an HD picture: each renders as the
// same mask clipped by hand near the picture, or, for curves, as the effect's core paints
// the path the host serves; a mask too long to walk exactly is refused in one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "cli/io/downsample.h"
#include "cli/io/image_io.h"
#include "cli/paths/path_source.h"
#include "cli/rects_json.h"
#include "minihost/reach_served_path.h"
#include "minihost/shapes/shape_path.h"
#include "render/render_core.h"
#include "tests/cli/tool_fixture.h"

namespace boxwander::cli {
namespace {

constexpr std::int32_t kW = 1920;
constexpr std::int32_t kH = 1080;

// A picture of HD size, varied enough that every rectangle takes its own colour.
Image HdPicture() {
  Image image(PixelFormat::k8, kW, kH);
  for (std::int64_t i = 0; i < image.pixelCount(); ++i) {
    image.pixels<Pixel8>()[i] = PicturePixel<Pixel8>(i);
  }
  return image;
}

ControlValues Controls() {
  ControlValues c;
  c.path_id = 1;
  c.time_fixed = 50 << 16;
  c.max_width = 40;
  c.edge_thickness = 3;
  c.seed = 5;
  c.on_original = 1;
  return c;
}

const std::vector<std::string> kControlArgs = {
    "--time", "50", "--max-width", "40", "--edge-thickness", "3", "--seed", "5", "--on-original"};

std::string TextOf(const std::string& file) {
  std::stringstream text;
  text << std::ifstream(file).rdbuf();
  return text.str();
}

class FarMask : public Tool {
 protected:
  void SetUp() override {
    Tool::SetUp();
    WriteImage(path("in.tif"), picture_);
  }
  // Renders the mask; the picture and the chain JSON's text.
  std::pair<Image, std::string> render(const std::string& mask, const std::string& name) {
    std::vector<std::string> args = {
        "render", path("in.tif"), "-o",           path(name + ".tif"),
        "--path", mask,           "--rects-json", path(name + ".json")};
    args.insert(args.end(), kControlArgs.begin(), kControlArgs.end());
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return {ReadImage(path(name + ".tif")), TextOf(path(name + ".json"))};
  }
  const Image picture_ = HdPicture();
};

TEST_F(FarMask, RendersAsTheMaskClippedByHand) {
  struct Case {
    const char* mask;
    const char* clipped;  // the same points near the picture, in the same order
  };
  const Case cases[] = {
      {"M 1e9 5 L -1e9 5", "M 2920 5 L -1000 5"},
      {"M 5 -1e9 L 5 1e9", "M 5 -1000 L 5 2080"},
      // The same unit direction to the last bit: 2048 / 2e9 is 1.024e-06 exactly.
      {"M 0 0 L 2e9 1", "M 0 0 L 2048 1.024e-06"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    const auto [far, farChain] = render(c.mask, "far");
    const auto [near, nearChain] = render(c.clipped, "near");
    EXPECT_NE(FirstDifference(far, picture_), "");  // something was drawn
    EXPECT_EQ(FirstDifference(far, near), "");
    EXPECT_EQ(farChain, nearChain);
  }
}

TEST_F(FarMask, CurvesRenderAsTheCorePaintsTheServedPath) {
  const char* const masks[] = {
      "M 0 60 C 1e9 0 -1e9 120 200 60",
      "M 100 60 A 1e9 1e9 0 1 1 101 60",
  };
  for (const char* mask : masks) {
    SCOPED_TRACE(mask);
    const auto [rendered, chain] = render(mask, "curve");
    const PreRenderData settings = DerivePreRenderData(Controls(), 1, 1);
    minihost::ReachServedPath served(std::make_shared<shapes::ShapePath>(ParsePathDataMask(mask)),
                                     kW, kH);
    Image expected(PixelFormat::k8, kW, kH);
    const ImageView in{const_cast<void*>(picture_.data()), kW, kH, kW};
    const ImageView out{expected.data(), kW, kH, kW};
    ASSERT_EQ(RenderOnBuffers(settings, PixelFormat::k8, in, out, &served), kErrNone);
    EXPECT_NE(FirstDifference(expected, picture_), "");
    EXPECT_EQ(FirstDifference(rendered, expected), "");
    EXPECT_EQ(chain, ChainJson(ComputeChain(settings, kW, kH, served), 0));
  }
}

// 2^53 pixels and more: steps of one pixel no longer advance, and the effect would draw
// nothing. At half resolution the same mask is half as long, and is walked.
TEST_F(FarMask, AMaskTooLongToWalkIsRefusedInOneLine) {
  const std::string mask = "M 9e15 5 L -9e15 5";
  Outcome r = run({"render", path("in.tif"), "-o", path("out.tif"), "--path", mask});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("boxwander: --path: the mask path is too long to walk: piece 1 is 1.8e+16 "
                       "pixels long"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_FALSE(fs::exists(path("out.tif")));

  r = run({"render", path("in.tif"), "-o", path("out.tif"), "--path", mask, "--downsample", "2"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(FirstDifference(ReadImage(path("out.tif")), Downsample(picture_, 2)), "");
}

}  // namespace
}  // namespace boxwander::cli
