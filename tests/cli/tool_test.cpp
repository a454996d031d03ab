// The boxwander tool run as a process on real files, as a user runs it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/io/downsample.h"
#include "cli/io/image_io.h"
#include "minihost/shapes/shape_path.h"
#include "render/render_core.h"
#include "tests/cli/tool_fixture.h"

extern char** environ;

namespace boxwander::cli {
namespace {

// The picture the effect's own core paints from the same settings and path, at
// 1/downsample.
Image CoreRender(const Image& input, const ControlValues& controls, MaskPath& path,
                 std::uint32_t downsample = 1) {
  // The result has the input's format and size, so the test's expected picture can be compared
  // with the tool's output pixel by pixel.
  Image out(input.format(), input.width(), input.height());
  // The view type holds a non-const pointer, so the const input is cast to fit it; the output view
  // below is built the same way from the fresh image.
  const ImageView in{const_cast<void*>(input.data()), input.width(), input.height(), input.width()};
  const ImageView o{out.data(), out.width(), out.height(), out.width()};
  // EXPECT_EQ rather than ASSERT_EQ, because gtest's ASSERT macros only compile in functions
  // returning void; a failing render still returns the image.
  EXPECT_EQ(
      RenderOnBuffers(DerivePreRenderData(controls, 1, downsample), input.format(), in, o, &path),
      kErrNone);
  return out;
}

// Each vertex is {point, incoming handle, outgoing handle}, with handles relative to the point;
// the shape is open. The outgoing {0, 12} of (35, 6) gives the first control point 35 18 in
// kShapeData, and the incoming {8, 0} of (8, 20) gives the second, 16 20.
const shapes::MaskShape kShape{{{{3, 4}, {}, {}}, {{35, 6}, {}, {0, 12}}, {{8, 20}, {8, 0}, {}}},
                               false};
// The same shape as path text, the form the tool's --path option takes.
const char kShapeData[] = "M 3 4 L 35 6 C 35 18 16 20 8 20";

TEST_F(Tool, EachDepthRoundTripsAndMatchesTheCore) {
  struct Case {
    const char* file;
    PixelFormat format;
  };
  // Eight and sixteen bit pictures go through PNG, float through TIFF.
  const Case cases[] = {{"in8.png", PixelFormat::k8},
                        {"in16.png", PixelFormat::k16},
                        {"inf.tif", PixelFormat::kFloat}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Image picture = Picture(c.format);
    WriteImage(path(c.file), picture);
    const std::string out = path(std::string("out-") + c.file);
    // Time 0 %: the layer passes through untouched.
    Outcome r = run(
        {"render", path(c.file), "-o", out, "--path", kShapeData, "--time", "0", "--on-original"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(FirstDifference(ReadImage(out), picture), "");
    // Time 50 %: what the effect's core paints from the same values and path.
    r = run({"render", path(c.file), "-o", out, "--path", kShapeData, "--time", "50", "--max-width",
             "12", "--edge-thickness", "2", "--seed", "3", "--on-original"});
    ASSERT_EQ(r.status, 0) << r.err;
    ControlValues controls;
    controls.path_id = 1;
    // Time in 16.16 fixed point: 50 << 16 is 3276800, the tool's "--time 50".
    controls.time_fixed = 50 << 16;
    controls.max_width = 12;
    controls.edge_thickness = 2;
    controls.seed = 3;
    controls.on_original = 1;
    // Built from kShape, not from kShapeData, so a match also shows that the tool parsed the text
    // into this same shape.
    shapes::ShapePath mask(kShape);
    const Image expected = CoreRender(picture, controls, mask);
    // Guards against both sides being a plain pass-through, which would make the next check prove
    // nothing.
    EXPECT_NE(FirstDifference(expected, picture), "");  // something was drawn
    EXPECT_EQ(FirstDifference(ReadImage(out), expected), "");
  }
}

TEST_F(Tool, DownsampledChainIsTheCoresOnTheScaledPath) {
  const Image picture = Picture(PixelFormat::k8);
  WriteImage(path("in.png"), picture);
  fs::create_directories(dir_ / "mask");
  // Vertices "v" and outgoing handles "o", closed by "c"; the mask `full` below is the same shape,
  // with the [0, 9] handle at the second vertex.
  std::ofstream(path("mask/m.json"))
      << R"({"v":[[2,3],[37,5],[20,22]],"o":[[0,0],[0,9],[0,0]],"c":true})";
  // A path argument beginning with "@" names a file to read the mask from.
  const Outcome r = run({"render", path("in.png"), "-o", path("third.png"), "--path",
                         "@" + path("mask/m.json"), "--downsample", "3", "--max-width", "8",
                         "--rects-json", path("chain.json"), "--seed", "11", "--time", "40"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Image third = ReadImage(path("third.png"));
  // The tool writes the picture at the reduced size; ComputeChain below is given the same 14 by 8.
  EXPECT_EQ(third.width(), 14);
  EXPECT_EQ(third.height(), 8);

  // The compositing host's reduced resolution: the mask's vertices and handles
  // scaled, so straight pieces keep the core's own arithmetic.
  ControlValues controls;
  controls.path_id = 1;
  controls.max_width = 8;
  controls.seed = 11;
  controls.time_fixed = 40 << 16;
  const shapes::MaskShape full{{{{2, 3}, {}, {}}, {{37, 5}, {}, {0, 9}}, {{20, 22}, {}, {}}}, true};
  // Vertices and handles are scaled by 1/3, matching the downsample of 3 passed to the core render
  // and to the pre-render data.
  shapes::ShapePath scaled(shapes::ScaleShape(full, 1.0 / 3.0));
  EXPECT_EQ(FirstDifference(third, CoreRender(Downsample(picture, 3), controls, scaled, 3)), "");
  // The rectangles the core places for these settings, which the tool's --rects-json dump must
  // reproduce field for field.
  const PlacedChain placed = ComputeChain(DerivePreRenderData(controls, 1, 3), 14, 8, scaled);
  const Chain& chain = placed.chain;
  const std::vector<RectRecord> records(chain.rects.begin(), chain.rects.end());
  // More than one rectangle, so the per-rectangle loop checks real placement, not a single trivial
  // record.
  ASSERT_GT(chain.rectCount, 1);

  std::stringstream text;
  text << std::ifstream(path("chain.json")).rdbuf();
  const auto json = nlohmann::json::parse(text.str());
  EXPECT_EQ(json["rectCount"], chain.rectCount);
  EXPECT_EQ(json["halfWidthTotal"], chain.halfWidthTotal);
  ASSERT_EQ(json["rects"].size(), records.size());
  // Records and JSON entries are compared in order; "<< i" names the index that disagrees.
  for (std::size_t i = 0; i < records.size(); ++i) {
    const RectRecord& e = records[i];
    const auto& g = json["rects"][i];
    EXPECT_EQ(g["anchor"], nlohmann::json({e.anchorX, e.anchorY})) << i;
    EXPECT_EQ(g["center"], nlohmann::json({e.centerX, e.centerY})) << i;
    EXPECT_EQ(g["halfWidth"], e.halfWidth) << i;
    EXPECT_EQ(g["halfHeight"], e.halfHeight) << i;
  }
}

TEST_F(Tool, KeyframedRangeInWorkersEqualsOneProcess) {
  WriteImage(path("in.png"), Picture(PixelFormat::k8));
  // Time keyframes 10 % at frame 2 and 90 % at frame 5. The "=" form keeps the value starting with
  // '-' attached to its option.
  const std::vector<std::string> common = {"--path", kShapeData,  "--frames",          "2-5",
                                           "--time", "10@2,90@5", "--wh=-0.4@2,0.6@5", "--quiet"};
  auto args = [&](const std::string& out, const char* jobs) {
    std::vector<std::string> a = {"render", path("in.png"), "-o", out, "--jobs", jobs};
    a.insert(a.end(), common.begin(), common.end());
    return a;
  };
  // "###" pads the frame number to three digits, so frames 2 to 5 become f.002.png to f.005.png,
  // which the names built below rely on.
  Outcome r = run(args(path("one/f.###.png"), "1"));
  ASSERT_EQ(r.status, 0) << r.err;
  r = run(args(path("two/f.###.png"), "3"));
  ASSERT_EQ(r.status, 0) << r.err;
  // Only checked for the three-worker run: with --quiet, neither the bar nor the workers write
  // anything to stderr.
  EXPECT_EQ(r.err, "");  // --quiet: no bar
  for (int frame = 2; frame <= 5; ++frame) {
    const std::string name = "/f.00" + std::to_string(frame) + ".png";
    EXPECT_EQ(FirstDifference(ReadImage(path("one") + name), ReadImage(path("two") + name)), "")
        << frame;
  }
  // Consecutive frames differ, so the keyframes really animate and the equality between the runs
  // is not trivial.
  EXPECT_NE(FirstDifference(ReadImage(path("one/f.002.png")), ReadImage(path("one/f.003.png"))),
            "");
  // Exactly frames 2 to 5, with no stray or temporary files left by the workers.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "two"), fs::directory_iterator()), 4);
}

TEST_F(Tool, FailuresSayWhyInOneLineAndWriteNothing) {
  WriteImage(path("in.png"), Picture(PixelFormat::k8));
  std::ofstream(path("bad.png")) << "not an image";
  fs::copy_file(path("in.png"), path("cut.png"));
  // Halving the length keeps the PNG header but cuts its data.
  fs::resize_file(path("cut.png"), fs::file_size(path("cut.png")) / 2);  // its data cut short
  std::ofstream(path("not-a-module.so")) << "not a module";
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const std::string in = path("in.png");
  const std::string out = path("out.png");
  // Each case names the text its message must contain. "M 3 4 L 35" is 10 characters long, so
  // offset 10 points just past its end, where the second coordinate of L is missing. Frames 0-3
  // with "out.png" fail because that name has no '#' for the frame number.
  const Case cases[] = {
      {{"render", path("missing.png"), "-o", out, "--path", kShapeData},
       path("missing.png") + ": No such file or directory"},
      {{"render", path("bad.png"), "-o", out, "--path", kShapeData}, path("bad.png")},
      {{"render", path("cut.png"), "-o", out, "--path", kShapeData}, path("cut.png")},
      {{"render", in, "-o", out, "--path", "M 3 4 L 35"}, "--path: path data, offset 10: "},
      {{"render", in, "-o", out, "--path", kShapeData, "--time", "150"},
       "--time: 150 is out of range 0..100"},
      {{"render", in, "-o", out, "--path", kShapeData, "--edge-color", "#12345"}, "--edge-color: "},
      {{"render", in, "-o", out, "--path", kShapeData, "--module", path("not-a-module.so")},
       path("not-a-module.so")},
      {{"render", in, "-o", path("out.nosuchformat"), "--path", kShapeData},
       path("out.nosuchformat")},
      // Refused once, before any worker starts, not once per worker.
      {{"render", in, "-o", path("f.#.nosuchformat"), "--path", kShapeData, "--frames", "0-3",
        "--jobs", "2"},
       path("f.0.nosuchformat")},
      {{"render", in, "-o", out, "--path", kShapeData, "--frames", "0-3"},
       "the frame number in the name"},
      {{"render", in, "-o", out, "--path", kShapeData, "--fps", "0"}, "--fps"},
#ifdef FIXTURE_MODULE_PATH
      {{"render", in, "-o", out, "--path", kShapeData, "--module", FIXTURE_MODULE_PATH},
       "the property list holds no global flags"},
      {{"render", in, "-o", path("f.#.png"), "--path", kShapeData, "--frames", "0-3", "--jobs", "2",
        "--module", FIXTURE_MODULE_PATH},
       "the property list holds no global flags"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[4] + " " + c.args.back());
    const Outcome r = run(c.args);
    EXPECT_NE(r.status, 0);
    // A case may name only the file, leaving the wording of the reason free.
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // Exactly one newline: the whole failure fits on one line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(fs::exists(out));
    // Four entries are the four inputs made above (in, bad, cut and the fake module), so no case,
    // including the multi-frame ones, leaves any output behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 4);
  }
}

// The states of the progress bar on stderr: each is drawn after a carriage
// return.
std::vector<std::string> BarStates(const std::string& err) {
  std::vector<std::string> states;
  std::size_t start = 0;
  for (std::size_t end; start < err.size(); start = end + 1) {
    // Each state ends at the next carriage return or newline, whichever comes first; npos is the
    // largest size_t, so min picks a separator that was found.
    end = std::min(err.find('\r', start), err.find('\n', start));
    end = end == std::string::npos ? err.size() : end;
    // Only pieces starting with '[' are bar states; other text lines on stderr are skipped.
    if (err.compare(start, 1, "[") == 0)
      states.push_back(err.substr(start, end - start));
  }
  return states;
}

TEST_F(Tool, TheBarMovesWithTheHostsProgressCallsInOneProcessOrInWorkers) {
  WriteImage(path("in.png"), Picture(PixelFormat::k8));
  // Both a single process and two workers must move the bar.
  for (const std::string jobs : {"1", "2"}) {
    SCOPED_TRACE("jobs " + jobs);
    const Outcome r =
        run({"render", path("in.png"), "-o", path("j" + jobs + "/f.#.png"), "--path", kShapeData,
             "--frames", "0-1", "--max-width", "4", "--jobs", jobs, "--progress", "bar"});
    ASSERT_EQ(r.status, 0) << r.err;
    // While no frame is done, only the module's progress reports can move the
    // bar.
    bool moved = false;
    for (const std::string& state : BarStates(r.err)) {
      int percent = 0;
      int matched = 0;
      // %*[#.] skips the bar's fill characters. %n is stored only if the whole pattern up to "0/2
      // frames" matched, so matched stays 0 for any other state.
      std::sscanf(state.c_str(), "[%*[#.]] %d%% 0/2 frames%n", &percent, &matched);
      moved |= matched > 0 && percent > 0;
    }
    EXPECT_TRUE(moved) << r.err;
    // The last state drawn is the finished one.
    EXPECT_NE(BarStates(r.err).back().find("100% 2/2 frames"), std::string::npos) << r.err;
    // The bar's line is ended, so whatever the shell prints next starts on a line of its own.
    EXPECT_EQ(r.err.back(), '\n');
  }
}

TEST_F(Tool, AFailingFramesMessageHasALineOfItsOwnBesideTheBar) {
  WriteImage(path("in.png"), Picture(PixelFormat::k8));
  for (const std::string jobs : {"1", "2"}) {
    SCOPED_TRACE("jobs " + jobs);
    const fs::path out = dir_ / ("j" + jobs);
    // A directory takes frame 3's name, so writing that frame fails while frames 0 to 2 can
    // succeed.
    fs::create_directories(out / "f.3.png");  // frame 3 cannot take its name
    const Outcome r = run({"render", path("in.png"), "-o", (out / "f.#.png").string(), "--path",
                           kShapeData, "--frames", "0-3", "--max-width", "4", "--jobs", jobs});
    EXPECT_NE(r.status, 0);
    const std::size_t at = r.err.find("boxwander: ");
    ASSERT_NE(at, std::string::npos) << r.err;
    // The bar's line was cleared first: the message starts a line and holds no
    // bar.
    EXPECT_TRUE(at == 0 || r.err[at - 1] == '\r' || r.err[at - 1] == '\n') << r.err;
    const std::string line = r.err.substr(at, r.err.find('\n', at) - at);
    EXPECT_NE(line.find("f.3.png"), std::string::npos) << line;
    // Neither a carriage return nor a bar's '[' appears in the message line.
    EXPECT_EQ(line.find_first_of("\r["), std::string::npos) << line;
    // Frames 0 to 2 written whole (in one process; workers stop at the failure), nothing
    // half-written beside them.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(out))
      names.push_back(entry.path().filename().string());
    // Only one process has a known count: f.0.png, f.1.png and f.2.png plus the f.3.png directory
    // make 4. With workers, frames after the failure may or may not exist.
    if (jobs == "1") {
      EXPECT_EQ(names.size(), 4u);
    }
    // Names beginning with '.' count as half-written files, so none may remain.
    for (const std::string& name : names)
      EXPECT_NE(name.front(), '.') << name;
  }
}

TEST_F(Tool, InfoShowsThePropertyListAndParameters) {
  const Outcome bad = run({"info", path("missing.so")});
  EXPECT_NE(bad.status, 0);
  EXPECT_NE(bad.err.find(path("missing.so")), std::string::npos);
  const std::string out = path("info.txt");
  // The shell's redirection captures stdout in a file, since Outcome only keeps stderr.
  std::vector<std::string> args = {"/bin/sh", "-c", std::string(BOXWANDER_TOOL) + " info > " + out};
  std::vector<char*> argv;
  for (auto& a : args)
    argv.push_back(a.data());
  // posix_spawn needs an argv ended by a null pointer.
  argv.push_back(nullptr);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv.data(), environ), 0);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::stringstream text;
  text << std::ifstream(out).rdbuf();
  // Each line is matched as a substring, so its exact column spacing and wording matter.
  for (const char* line : {"8BIM kind  eFKT", "8BIM name  \"Boxwander\"",
                           "Max Width        integer slider, valid 2..5000, "
                           "slider 2..500, default 50",
                           "Time             fixed slider, valid 0..100, "
                           "slider 0..100, default 50, 1 decimal, "
                           "percent",
                           "W/H              float slider, valid -1..1, slider "
                           "-1..1, default 0, 2 decimals"}) {
    EXPECT_NE(text.str().find(line), std::string::npos) << line << "\n" << text.str();
  }
}

}  // namespace
}  // namespace boxwander::cli
