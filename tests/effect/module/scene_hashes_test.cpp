// Fixed scenes rendered through the loaded module, held by hashes of their pixels. The
// Linux and the Windows module must both give these bytes: the scenes use no arithmetic of
// the test's own beyond + and *, so a differing hash is a difference in the effect or in
// the platform's arithmetic under it.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/truncate.h"
#include "geometry/placement_rules.h"
#include "minihost/shapes/shape_path.h"
#include "minihost/world.h"
#include "render/render_core.h"
#include "tests/common/module_host.h"

namespace boxwander::test {
namespace {

constexpr std::int32_t kFullW = 160;
constexpr std::int32_t kFullH = 120;

std::uint64_t Fnv(std::uint64_t h, std::uint64_t byte) {
  return (h ^ byte) * 0x100000001B3ull;
}
constexpr std::uint64_t kFnvStart = 0xCBF29CE484222325ull;

std::string Hex(std::uint64_t h) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

// FNV-1a over the pixels row by row, padding excluded.
std::uint64_t PixelHashValue(const World& w) {
  std::uint64_t h = kFnvStart;
  const auto rowLength = static_cast<std::size_t>(w.rowBytes() - w.rowPadding());
  for (std::int32_t y = 0; y < w.height(); ++y) {
    const std::uint8_t* row = w.data() + static_cast<std::ptrdiff_t>(y) * w.rowBytes();
    for (std::size_t i = 0; i < rowLength; ++i) {
      h = Fnv(h, row[i]);
    }
  }
  return h;
}
std::string PixelHash(const World& w) {
  return Hex(PixelHashValue(w));
}

// A zigzag of straight pieces, closed, with one very short piece.
std::shared_ptr<MaskPath> StraightPath() {
  return std::make_shared<StraightSegmentPath>(StraightSegmentPath::Polyline(
      {{8, 12}, {150, 20}, {30, 60}, {30.25, 60.5}, {140, 104}, {12, 110}}, true));
}

// Cubic pieces with handles of every kind, open: an S, a loop back and a straight end.
std::shared_ptr<MaskPath> CurvedPath() {
  shapes::MaskShape shape;
  shape.closed = false;
  shape.vertices = {
      {{10, 100}, {0, 0}, {30, -90}},   {{80, 60}, {-25, 10}, {25, -10}},
      {{150, 30}, {0, -20}, {-10, 70}}, {{40, 20}, {40, 40}, {0, 0}},
      {{20, 50}, {0, 0}, {0, 0}},
  };
  return std::make_shared<shapes::ShapePath>(shape);
}

struct Scene {
  const char* name;
  bool curved;
  PixelFormat format;
  std::int32_t downsample;
  std::int32_t mode;
  std::int32_t edge_mode;
  std::int32_t invert;
  std::int32_t on_original;
  std::int32_t time_percent;
  double wh;
  const char* hash;
};

TEST(SceneHashes, FixedScenesGiveTheirCommittedPixels) {
  const Scene scenes[] = {
      {"straight 8-bit continuous", false, PixelFormat::k8, 1, kModeContinuous, kEdgeModeBrightness,
       0, 1, 30, 0.0, "b1738029ba08ccf8"},
      {"straight 8-bit discrete 1 half", false, PixelFormat::k8, 2, kModeDiscrete1, kEdgeModeColor,
       1, 0, 50, 0.4, "f4a81f2bae670883"},
      {"straight 16-bit discrete 2", false, PixelFormat::k16, 1, kModeDiscrete2, kEdgeModeColor, 0,
       1, 70, -0.3, "d73091592d73630d"},
      {"straight 16-bit continuous half", false, PixelFormat::k16, 2, kModeContinuous,
       kEdgeModeBrightness, 1, 1, 45, 0.2, "fc6569e408689d1f"},
      {"straight float discrete 1", false, PixelFormat::kFloat, 1, kModeDiscrete1,
       kEdgeModeBrightness, 1, 0, 25, -0.6, "e6ae42eff4afb15b"},
      {"straight float discrete 2 half", false, PixelFormat::kFloat, 2, kModeDiscrete2,
       kEdgeModeColor, 0, 1, 60, 0.0, "3b4891e64b8508d7"},
      {"curved 8-bit discrete 2", true, PixelFormat::k8, 1, kModeDiscrete2, kEdgeModeBrightness, 1,
       1, 40, 0.5, "d0609baed2b4e4c9"},
      {"curved 8-bit continuous half", true, PixelFormat::k8, 2, kModeContinuous, kEdgeModeColor, 0,
       0, 80, -0.2, "e3e9d27213498009"},
      {"curved 16-bit discrete 1", true, PixelFormat::k16, 1, kModeDiscrete1, kEdgeModeBrightness,
       0, 1, 50, 0.0, "9ea37ae0b17012dc"},
      {"curved 16-bit discrete 2 half", true, PixelFormat::k16, 2, kModeDiscrete2, kEdgeModeColor,
       1, 1, 35, 0.7, "3b53484ac13127b6"},
      {"curved float continuous", true, PixelFormat::kFloat, 1, kModeContinuous, kEdgeModeColor, 1,
       1, 55, 0.3, "e3a19f3f435f1cd2"},
      {"curved float discrete 1 half", true, PixelFormat::kFloat, 2, kModeDiscrete1,
       kEdgeModeBrightness, 0, 0, 65, -0.4, "c8cc318904ae39f6"},
  };
  for (const Scene& s : scenes) {
    SCOPED_TRACE(s.name);
    ControlValues c = DrawingControls();
    c.mode = s.mode;
    c.edge_mode = s.edge_mode;
    c.invert = s.invert;
    c.on_original = s.on_original;
    c.time_fixed = s.time_percent << 16;
    c.wh = s.wh;
    c.wh_variance_fixed = 40 << 16;
    c.max_width = 20;
    c.edge_thickness = 3;
    c.edge_brightness = 2.25;
    c.edge_color = {230, 20, 180, 90};

    const auto host = ReadyHost();
    host->paths().set(kMaskId, s.curved ? CurvedPath() : StraightPath());
    SetControls(*host, c);
    minihost::RenderOptions options;
    options.downsampleX = options.downsampleY = {1, static_cast<std::uint32_t>(s.downsample)};
    options.outputPadding = 32;
    const World input = TestPicture(s.format, kFullW / s.downsample, kFullH / s.downsample, 16);
    const minihost::Frame frame = host->render(input, options);
    ASSERT_EQ(frame.err, PF_Err_NONE);
    EXPECT_GT(frame.progress.size(), 4u) << "a chain of several rectangles is drawn";
    EXPECT_EQ(PixelHash(frame.output), s.hash);
  }
}

// A unit direction whose hypotenuse the C libraries round differently (glibc to the next
// double above 1, the Windows runtime to 1, which is right): the first rectangle's centre
// is 7 - (ux / uy) * 6, 22 with ux / uy = -2.5 and 21 with -2.4999999999999996, and every
// later rectangle follows from it.
constexpr double kUx = 0.9284766908852594;
constexpr double kUy = -0.3713906763541038;

// The path starts at (7, 60) in that direction; 128 times the unit vector is exact, and so
// are the sums with the start, so the straight path hands the walk (ux, uy) itself.
std::shared_ptr<MaskPath> UnitVectorPath() {
  return std::make_shared<StraightSegmentPath>(StraightSegmentPath::Polyline(
      {{7, 60}, {7 + 128 * kUx, 60 + 128 * kUy}, {150, 100}, {40, 112}}, false));
}

// Ratio 10^0.5: the first rectangle grows Up with half height 6 (size 19 of 20 at most).
ControlValues UnitVectorControls() {
  ControlValues c;
  c.path_id = kMaskId;
  c.time_fixed = 50 << 16;
  c.max_width = 40;
  c.min_width_fixed = 80 << 16;
  c.wh = 0.5;
  c.edge_thickness = 2;
  c.edge_brightness = 1.75;
  c.on_original = 1;
  return c;
}

std::uint64_t ChainHash(const Chain& chain) {
  std::uint64_t h = kFnvStart;
  for (const RectRecord& r : chain.rects) {
    for (const std::int32_t v :
         {r.anchorX, r.anchorY, r.centerX, r.centerY, r.halfWidth, r.halfHeight}) {
      h = Fnv(h, static_cast<std::uint32_t>(v));
    }
  }
  return h;
}

TEST(SceneHashes, AUnitVectorWhoseHypotenuseThePlatformsRoundApartGivesOneChain) {
  const std::shared_ptr<MaskPath> path = UnitVectorPath();
  const ControlValues c = UnitVectorControls();
  const PlacedChain placed = ComputeChain(DerivePreRenderData(c, 1, 1), kFullW, kFullH, *path);
  ASSERT_EQ(placed.error, kErrNone);
  const Chain& chain = placed.chain;
  ASSERT_FALSE(chain.rects.empty());
  EXPECT_EQ(*chain.rects.begin(), (RectRecord{7, 60, 22, 54, 19, 6}));
  EXPECT_EQ(chain.rectCount, 13);
  EXPECT_EQ(Hex(ChainHash(chain)), "2494bea9fa00e540");
  // The fixture is on the edge: a hypotenuse one ulp above 1 moves the first centre.
  const HostMath oneUlpAbove{nullptr, [](double, double) { return 1.0000000000000002; }};
  EXPECT_EQ(
      TruncateToInt32(TangentCenter(GrowDirection::kUp, 7, 60, kUx, kUy, 19, 6, oneUlpAbove).x),
      21);

  const struct {
    PixelFormat format;
    const char* hash;
  } depths[] = {{PixelFormat::k8, "cabbdeda838ebd33"},
                {PixelFormat::k16, "8509d5e498a30670"},
                {PixelFormat::kFloat, "1e575bc61b836e14"}};
  const auto host = ReadyHost();
  host->paths().set(kMaskId, path);
  SetControls(*host, c);
  for (const auto& d : depths) {
    const World input = TestPicture(d.format, kFullW, kFullH, 16);
    minihost::RenderOptions options;
    options.outputPadding = 32;
    const minihost::Frame frame = host->render(input, options);
    ASSERT_EQ(frame.err, PF_Err_NONE);
    EXPECT_EQ(frame.progress.size(), static_cast<std::size_t>(chain.rectCount));
    EXPECT_EQ(PixelHash(frame.output), d.hash) << static_cast<int>(d.format);
  }
}

// Random scenes from a generator whose output the language fixes bit for bit, turned into
// paths and controls with integer arithmetic and exact scalings only.
class SceneRandom {
 public:
  explicit SceneRandom(std::uint64_t seed) : bits_(seed) {}
  std::int32_t between(std::int32_t lo, std::int32_t hi) {
    return lo + static_cast<std::int32_t>(bits_() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  double unit() { return static_cast<double>(bits_() >> 11) * 0x1p-53; }  // [0, 1)
  double coordinate(std::int32_t lo, std::int32_t hi) { return between(lo, hi) + unit(); }

 private:
  std::mt19937_64 bits_;
};

constexpr std::int32_t kRandomW = 64;
constexpr std::int32_t kRandomH = 48;

std::shared_ptr<MaskPath> RandomPath(SceneRandom& random) {
  const std::int32_t points = random.between(2, 6);
  const bool closed = random.between(0, 1) == 1;
  if (random.between(0, 1) == 0) {
    std::vector<StraightSegmentPath::Point> corners;
    for (std::int32_t i = 0; i < points; ++i) {
      corners.push_back({random.coordinate(-8, kRandomW + 8), random.coordinate(-8, kRandomH + 8)});
    }
    return std::make_shared<StraightSegmentPath>(StraightSegmentPath::Polyline(corners, closed));
  }
  shapes::MaskShape shape;
  shape.closed = closed;
  for (std::int32_t i = 0; i < points; ++i) {
    const bool curved = random.between(0, 2) != 0;
    const shapes::ShapePoint out =
        curved ? shapes::ShapePoint{random.coordinate(-30, 30), random.coordinate(-30, 30)}
               : shapes::ShapePoint{};
    shape.vertices.push_back(
        {{random.coordinate(-8, kRandomW + 8), random.coordinate(-8, kRandomH + 8)},
         {-out.x, -out.y},
         out});
  }
  return std::make_shared<shapes::ShapePath>(shape);
}

ControlValues RandomControls(SceneRandom& random) {
  ControlValues c;
  c.path_id = kMaskId;
  c.mode = random.between(kModeContinuous, kModeDiscrete2);
  c.time_fixed = random.between(1 << 16, 99 << 16);
  c.max_width = random.between(2, 60);
  c.min_width_fixed = random.between(0, 100 << 16);
  c.wh = random.unit() * 2.0 - 1.0;
  c.wh_variance_fixed = random.between(0, 2) == 0 ? 0 : random.between(0, 100 << 16);
  c.edge_thickness = random.between(1, 10);
  c.edge_mode = random.between(kEdgeModeBrightness, kEdgeModeColor);
  c.edge_brightness = random.unit() * 10.0;
  c.edge_color = {static_cast<std::uint8_t>(random.between(0, 255)),
                  static_cast<std::uint8_t>(random.between(0, 255)),
                  static_cast<std::uint8_t>(random.between(0, 255)),
                  static_cast<std::uint8_t>(random.between(0, 255))};
  c.invert = random.between(0, 1);
  c.seed = random.between(0, 50000);
  c.on_original = random.between(0, 1);
  return c;
}

// Thousands of random scenes in blocks, each block held by one hash of its pictures, which
// the Linux and the Windows module must both give. Under Wine a render costs more: the
// Windows build checks the first blocks only.
TEST(SceneHashes, RandomScenesGiveTheirCommittedPixels) {
  const char* const blocks[] = {"0342b7e21cda4cdf", "92ef666f43ef982c", "e5daffda90960613",
                                "1d189fb52ec8c77b", "660d7fd651e5aab2", "e01e91b7a03054a3",
                                "07fc5fe13556a5ea", "8e35898144b9fa9c"};
#if defined(_WIN32)
  constexpr std::size_t kBlocksChecked = 8;
#else
  constexpr std::size_t kBlocksChecked = std::size(blocks);
#endif
  constexpr int kScenesPerBlock = 500;
  const PixelFormat formats[] = {PixelFormat::k8, PixelFormat::k16, PixelFormat::kFloat};
  const auto host = ReadyHost();
  minihost::RenderOptions options;
  options.outputPadding = 32;
  SceneRandom random(19);
  int drawn = 0;
  for (std::size_t b = 0; b < kBlocksChecked; ++b) {
    std::uint64_t h = kFnvStart;
    for (int i = 0; i < kScenesPerBlock; ++i) {
      const std::shared_ptr<MaskPath> path = RandomPath(random);
      SetControls(*host, RandomControls(random));
      host->paths().set(kMaskId, path);
      const PixelFormat format = formats[random.between(0, 2)];
      const World input = TestPicture(format, kRandomW, kRandomH, 16);
      const minihost::Frame frame = host->render(input, options);
      ASSERT_EQ(frame.err, PF_Err_NONE) << "block " << b << ", scene " << i;
      drawn += frame.progress.empty() ? 0 : 1;
      h = Fnv(h, PixelHashValue(frame.output));
    }
    EXPECT_EQ(Hex(h), blocks[b]) << "block " << b;
  }
  EXPECT_GT(drawn, static_cast<int>(kBlocksChecked) * kScenesPerBlock / 2)
      << "most scenes draw a chain";
}

}  // namespace
}  // namespace boxwander::test
