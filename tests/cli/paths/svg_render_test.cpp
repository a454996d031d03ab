// SVG files written for the tests, drawn by rsvg-convert with every shape stroked in a
// colour of its own, against the chain the tool lays along the shape it reads from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/io/image_io.h"
#include "tests/cli/tool_fixture.h"
#include "tests/common/spawn.h"

namespace boxwander::cli {
namespace {

// The tool run on SVG files written here and drawn by rsvg-convert.
class SvgFiles : public Tool {};

struct Colour {
  int r, g, b;
};

// Whether the pixel is a solid part of the stroke of this colour (straight alpha).
bool Stroked(const Image& picture, int x, int y, Colour c) {
  // Pixels outside the picture count as unstroked, so the 3 x 3 search around an anchor at an edge
  // stays in bounds.
  if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height())
    return false;
  // Row-major index, widened to 64 bits before the multiply.
  const Pixel8 p = picture.pixels<Pixel8>()[std::int64_t{y} * picture.width() + x];
  // Alpha of at least 128 drops the thin antialiased fringe, and a summed channel distance under
  // 120 allows for blending: (200, 30, 20) still matches red (255, 0, 0) at 55 + 30 + 20 = 105.
  return p.alpha >= 128 &&
         std::abs(p.red - c.r) + std::abs(p.green - c.g) + std::abs(p.blue - c.b) < 120;
}

struct Pick {
  const char* pick;  // after '#', or "" for the default choice
  Colour colour;
  bool wholeShape;  // its stroke is drawn by the picked subpath alone
};

class SvgDrawn : public SvgFiles {
 protected:
  // Each pick's chain has its anchors on the stroke of its colour (within a pixel); for a
  // whole shape, the anchors also reach as far as its stroke does.
  void expectChainsOnStrokes(const char* file, std::initializer_list<Pick> picks);
};

// Rasterises the test file with rsvg-convert, then runs the tool on that PNG with the same file as
// its mask and reads the chain it writes as JSON. Each anchor must have a stroke pixel of its
// colour in its 3 x 3 neighbourhood; for a whole shape, the anchors' bounding box must also match
// the stroke pixels' box within the slack on each side.
void SvgDrawn::expectChainsOnStrokes(const char* file, std::initializer_list<Pick> picks) {
  // Passed as --max-width, and twice it is the slack allowed on the bounding boxes.
  constexpr int kMaxWidth = 6;
  const std::string svg = std::string(SVG_TEST_FILES) + "/" + file;
  const std::string drawn = path("drawn.png");
  ASSERT_EQ(
      test::RunKeepingStderr({"rsvg-convert", "-o", drawn, svg}, path("rsvg.txt"), true).status, 0)
      << "rsvg-convert (Debian librsvg2-bin) is needed";
  const Image picture = ReadImage(drawn, PixelFormat::k8);
  for (const Pick& c : picks) {
    SCOPED_TRACE(svg + "#" + c.pick);
    // An empty pick adds no '#', so the tool makes its default choice.
    const std::string pick = *c.pick ? std::string("#") + c.pick : "";
    const Outcome r =
        run({"render", drawn, "-o", path("out.png"), "--path", "@" + svg + pick, "--time", "50",
             "--max-width", std::to_string(kMaxWidth), "--rects-json", path("chain.json")});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json chain = nlohmann::json::parse(std::ifstream(path("chain.json")));
    ASSERT_EQ(chain["error"], 0);
    ASSERT_GE(chain["rects"].size(), 3u);
    // Minimums start at the picture size and maximums at -1, so the first anchor sets all four.
    int minX = picture.width(), minY = picture.height(), maxX = -1, maxY = -1;
    for (const auto& rect : chain["rects"]) {
      const int x = rect["anchor"][0].get<int>();
      const int y = rect["anchor"][1].get<int>();
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy) {
        for (int dx = -1; dx <= 1 && !near; ++dx)
          near = Stroked(picture, x + dx, y + dy, c.colour);
      }
      EXPECT_TRUE(near) << "anchor " << x << "," << y << " is off the stroke";
      minX = std::min(minX, x), minY = std::min(minY, y);
      maxX = std::max(maxX, x), maxY = std::max(maxY, y);
    }
    if (!c.wholeShape)
      continue;
    // The same bounds, over every pixel of the pick's colour.
    int sx0 = picture.width(), sy0 = picture.height(), sx1 = -1, sy1 = -1;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        if (Stroked(picture, x, y, c.colour)) {
          sx0 = std::min(sx0, x), sy0 = std::min(sy0, y);
          sx1 = std::max(sx1, x), sy1 = std::max(sy1, y);
        }
      }
    }
    // 12 pixels with a max width of 6, on each of the four sides.
    const int slack = 2 * kMaxWidth;
    EXPECT_LE(std::abs(minX - sx0), slack);
    EXPECT_LE(std::abs(minY - sy0), slack);
    EXPECT_LE(std::abs(maxX - sx1), slack);
    EXPECT_LE(std::abs(maxY - sy1), slack);
  }
}

TEST_F(SvgDrawn, NestedGroupsWithEveryKindOfTransform) {
  // Each id is expected to be stroked in the colour beside it; colours within one file differ, so
  // Stroked cannot match another shape's stroke.
  expectChainsOnStrokes("transforms.svg", {{"translate-scale", {255, 0, 0}, true},
                                           {"rotate", {0, 192, 0}, true},
                                           {"rotate-about", {0, 0, 255}, true},
                                           {"skew", {255, 0, 255}, true},
                                           {"matrix", {0, 192, 192}, true},
                                           {"list", {192, 192, 0}, true}});
}

TEST_F(SvgDrawn, ViewBoxesWithOffsetScaleAndAlignment) {
  expectChainsOnStrokes("viewbox.svg",
                        {{"offset", {255, 0, 0}, true}, {"nested", {0, 0, 255}, true}});
  expectChainsOnStrokes("units.svg",
                        {{"stretched", {255, 0, 0}, true}, {"percent", {0, 0, 255}, true}});
}

TEST_F(SvgDrawn, EveryBasicShape) {
  expectChainsOnStrokes("shapes.svg", {{"rect", {255, 0, 0}, true},
                                       {"rounded", {0, 192, 0}, true},
                                       {"rounded-one", {0, 0, 255}, true},
                                       {"circle", {255, 0, 255}, true},
                                       {"ellipse", {0, 192, 192}, true},
                                       {"line", {192, 192, 0}, true},
                                       {"polyline", {0, 0, 0}, true},
                                       {"polygon", {128, 128, 128}, true}});
}

// Each pick is a single subpath, which covers only part of its colour's stroke, so only each
// anchor's nearness is checked.
TEST_F(SvgDrawn, SubpathsOfAPathAfterShapesNeverDrawn) {
  // The default is the first subpath of the first drawn shape, past those in <defs> & co.
  expectChainsOnStrokes("subpaths.svg", {{"", {255, 0, 0}, false},
                                         {"several:2", {255, 0, 0}, false},
                                         {"several:3", {255, 0, 0}, false}});
}

// Every bad mask must make the tool exit with status 2, print one line of error output holding the
// expected words, and write neither the render nor the chain JSON. The input is a 40 x 30 PNG
// rasterised from a small SVG, since the refusals concern the mask alone.
TEST_F(SvgFiles, RefusalsAreOneLineAndWriteNothing) {
  // Writes a file in the test folder and returns its path.
  const auto write = [&](const std::string& name, const std::string& body) {
    std::ofstream(path(name)) << body;
    return path(name);
  };
  // The shared root start tag; the column in the mismatched-tag case counts from the start of the
  // line this string begins, so changing it moves that column.
  const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='30'>";
  const std::string input = path("in.png");
  ASSERT_EQ(test::RunKeepingStderr({"rsvg-convert", "-o", input,
                                    write("in.svg", svg + "<rect width='9' height='9'/></svg>")},
                                   path("rsvg.txt"), true)
                .status,
            0);
  const std::string several = std::string(SVG_TEST_FILES) + "/subpaths.svg";
  // Wraps a one-segment path in a group carrying the given transform.
  const auto transformed = [&](const std::string& name, const std::string& transform) {
    return write(name, svg + "<g transform='" + transform + "'><path d='M 0 0 L 5 5'/></g></svg>");
  };
  struct Case {
    std::string mask;
    std::string says;
  };
  // Offsets count characters from the start of the transform list: in "rotate(1 2)" offset 10 is
  // the ')' where a third number was due, in "translate(1,,2)" offset 12 is the second comma, and
  // in "scale(2),,scale(3)" offset 9 is the second comma, since one comma may separate transforms.
  const Case cases[] = {
      {write("none.svg", svg + "<defs><rect id='r' width='5' height='5'/></defs><use href='#r'/>" +
                             "<text>5</text><rect width='0' height='5'/></svg>"),
       "no drawable shape (path, rect, circle, ellipse, line, polyline or polygon outside <defs>, "
       "<clipPath>, <mask>, <symbol>, <marker> and <pattern>); not read: 1 <text>, 1 <use>"},
      {several + "#nope", "#nope: no element has this id"},
      {several + "#in-marker", "#in-marker: <path id=\"in-marker\"> (line 13) is inside <marker>"},
      {several + "#hidden", "display=\"none\""},
      {several + "#gradient", "is not a shape"},
      {several + "#several:4", "<path id=\"several\"> (line 17) has 3 subpaths; subpath 4 is out"},
      {transformed("t1.svg", "translate(10"), "<g> (line 1): transform, offset 12: expected ')'"},
      {transformed("t2.svg", "rotate(1 2)"), "offset 10: expected 1 or 3 numbers in rotate"},
      {transformed("t3.svg", "scale()"), "offset 6: expected 1 or 2 numbers in scale"},
      {transformed("t4.svg", "skewX(1,2)"), "offset 8: expected ')' after 1 numbers of skewX"},
      {transformed("t5.svg", "translate(1 2) foo(3)"), "offset 15: expected matrix, translate"},
      {transformed("t6.svg", "matrix(1 2 3 4 5)"), "expected 6 numbers in matrix"},
      {transformed("t7.svg", "translate(1,,2)"), "offset 12: expected a number"},
      {transformed("t8.svg", "scale(2),,scale(3)"), "offset 9: expected matrix"},
      {write("broken.svg", svg + "<g><path d='M 0 0 L 5 5'></g></svg>"),
       "XML, line 1, column 91: mismatched tag"},
      {write("page.svg", "<html><svg><path d='M 0 0 L 5 5'/></svg></html>"),
       "not an SVG document: the root element is <html>"},
      {write("entity.svg", svg + "<path d='M 0 0 L 5 5&bad;'/></svg>"), "undefined entity"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    const Outcome r = run({"render", input, "-o", path("out.png"), "--path", "@" + c.mask,
                           "--rects-json", path("chain.json")});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // Exactly one newline: the whole refusal is one line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(fs::exists(path("out.png")));
    EXPECT_FALSE(fs::exists(path("chain.json")));
  }
}

}  // namespace
}  // namespace boxwander::cli
