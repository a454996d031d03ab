// What the tool tells the user, run as a process on real files: warnings about controls
// and masks, the one line of a failed run, errors in its own words, info's listings and
// the estimate of the time left.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/io/image_io.h"
#include "cli/progress_bar.h"
#include "tests/cli/tool_fixture.h"

namespace boxwander::cli {
namespace {

const char kPath[] = "M 3 4 L 35 6 C 35 18 16 20 8 20";

// Counts every match of part, overlapping ones included, because each search resumes one byte
// after the last match. So "aaa" holds "aa" twice. The tests pass "\n" to check that a message is
// exactly one line.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

// Every test starts with in.png already written as the fixture's 8-bit picture. The paths built by
// render and write all resolve inside the test's own folder.
class ToolMessages : public Tool {
 protected:
  void SetUp() override {
    Tool::SetUp();
    WriteImage(path("in.png"), Picture(PixelFormat::k8));  // 40 x 24
  }
  // Returns only the arguments after the tool's name, because run() puts BOXWANDER_TOOL in front.
  // The extra arguments in more go after the fixed ones.
  std::vector<std::string> render(const std::string& out, std::vector<std::string> more) const {
    std::vector<std::string> args = {"render", path("in.png"), "-o", path(out), "--quiet"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  // Standard output and the status of the tool.
  Outcome runForOutput(std::vector<std::string> args) const {
    args.insert(args.begin(), BOXWANDER_TOOL);
    Outcome r;
    r.status = test::Run(std::move(args), {.outFile = path("stdout.txt"), .errToOut = true});
    r.err = test::ReadFile(path("stdout.txt"));
    return r;
  }
  // Replaces any earlier content of the named file in the test folder, so a loop can write a new
  // case into the same mask.json each time.
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(path(name)) << text;
  }
};

// Each case must succeed with status 0, and stderr must be exactly the expected warning or
// nothing. A warning that appeared twice, or appeared where none was expected, fails the exact
// comparison.
TEST_F(ToolMessages, AnEdgeControlTheEdgeModeLeavesUnusedIsWarnedAboutOnce) {
  const std::string color =
      "boxwander: warning: --edge-color has no effect unless --edge-mode is color\n";
  const std::string brightness =
      "boxwander: warning: --edge-brightness has no effect with --edge-mode color\n";
  struct Case {
    std::vector<std::string> controls;
    std::string says;  // the whole of stderr
  };
  const Case cases[] = {
      {{"--edge-color", "#ff0000"}, color},
      {{"--edge-color", "#ff0000", "--edge-mode", "brightness"}, color},
      {{"--edge-color", "#ff0000", "--edge-mode", "color"}, ""},
      {{"--edge-brightness", "2", "--edge-mode", "color"}, brightness},
      {{"--edge-brightness", "0@0,2@3", "--edge-mode", "color", "--edge-color", "1,2,3"},
       brightness},
      {{"--edge-brightness", "2"}, ""},
      {{"--edge-mode", "color"}, ""},
  };
  for (const Case& c : cases) {
    // Every case has at least two controls, so controls[1] exists. The trace then reads like
    // "--edge-color #ff0000".
    SCOPED_TRACE(c.controls.front() + " " + c.controls[1]);
    std::vector<std::string> more = {"--path", kPath};
    more.insert(more.end(), c.controls.begin(), c.controls.end());
    const Outcome r = run(render("out.png", more));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, c.says);
  }
  // Said by the process the user started, not once more by each worker.
  const Outcome workers = run(render(
      "f.#.png", {"--path", kPath, "--frames", "0-1", "--jobs", "2", "--edge-color", "#ff0000"}));
  // With two jobs over frames 0-1, stderr must still equal the colour warning once. Exact equality
  // would catch a second copy.
  EXPECT_EQ(workers.status, 0) << workers.err;
  EXPECT_EQ(workers.err, color);
}

// The failing runs end with status 1, which sets them apart from the status 2 that argument errors
// give elsewhere.
TEST_F(ToolMessages, WithoutKeepGoingAFailedRunSaysOneLineEvenWhenEveryWorkerFails) {
  // Three workers take frames 0-1, 2-3 and 4-5; the first frame of each cannot take its
  // name, so all three fail at about the same moment.
  for (const char* frame : {"0", "2", "4"})
    fs::create_directories(dir_ / "out" / ("f." + std::string(frame) + ".png"));
  // Three rounds give the near-simultaneous failures several chances to produce more than one
  // line.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const Outcome r =
        run(render("out/f.#.png", {"--path", kPath, "--frames", "0-5", "--jobs", "3"}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Count(r.err, "\n"), 1u) << r.err;
    EXPECT_EQ(r.err.rfind("boxwander: frame ", 0), 0u) << r.err;
  }
}

// Every case must end with status 2 and contain the tool's wording. It must not show the parser's
// raw "json.exception" text, and it must be one line.
TEST_F(ToolMessages, JsonErrorsAreToldInTheToolsWords) {
  struct Case {
    const char* json;
    const char* says;
  };
  // The byte numbers count from 1. `{"v": [[1, 0], [5, 5]` is 21 bytes long, so the text ends
  // after byte 21 with the outer ']' missing. In the third case, byte 15 is the '[' that follows
  // "[1, 0]" without a comma.
  const Case cases[] = {
      {R"({"v": [[1e999, 0], [5, 5]]})", "mask JSON: the number 1e999 is out of range"},
      {R"({"v": [[1, 0], [5, 5])",
       "mask JSON: not valid JSON: the text ends after byte 21; expected ']'"},
      {R"({"v": [[1, 0] [5, 5]]})", "mask JSON: not valid JSON at byte 15: "},
      {R"({"keyframes": [{"frame": 0, "v": [[1, 2]], "i": [[0, 0], [1, 1]]}]})",
       "\"i\" has 2 entries, \"v\" has 1"},
      {R"({"keyframes": [{"frame": 0, "v": [[1, 2]], "i": []}]})", "\"i\" has 0 entries"},
      {R"({"keyframes": [{"frame": 0, "v": [[1, 2], [3, 4]], "o": [[0, 0]]}]})",
       "\"o\" has 1 entry, \"v\" has 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    write("mask.json", c.json);
    const Outcome r = run(render("out.png", {"--path", "@" + path("mask.json")}));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("json.exception"), std::string::npos) << r.err;
    EXPECT_EQ(Count(r.err, "\n"), 1u) << r.err;
  }
}

// A PNG is refused with status 2 and names the file. The SVG listing names each shape by its id
// when it has one, and otherwise by its position, such as #2.
TEST_F(ToolMessages, InfoSaysWhatItReadsAndListsEachShapesBoxAndLength) {
  const Outcome picture = runForOutput({"info", path("in.png")});
  EXPECT_EQ(picture.status, 2);
  EXPECT_NE(picture.err.find(path("in.png") + ": "), std::string::npos) << picture.err;
  EXPECT_NE(picture.err.find("info reads an effect module (libboxwander.so) or an SVG file"),
            std::string::npos)
      << picture.err;

  // The lengths work out by hand. The rectangle gives 200+100+200+100 = 600. The line from (0,0)
  // to (30,40) gives 50.
  write("logo.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="240" height="120">
  <path id="outline" d="M 20 30 h 200 v 100 h -200 z"/>
  <path d="M 10 100 C 10 40 70 40 70 100"/>
  <line x1="0" y1="0" x2="30" y2="40"/>
</svg>)");
  const Outcome svg = runForOutput({"info", path("logo.svg")});
  ASSERT_EQ(svg.status, 0) << svg.err;
  // The curve's box is the curve's own (its top at y = 55), not its control points'.
  for (const char* line :
       {"#outline:1  closed, 4 pieces, from (20, 30), box 20..220 x 30..130, length 600.0\n",
        "#2:1  open, 1 piece, from (10, 100), box 10..70 x 55..100, length 120.0\n",
        "#3:1  open, 1 piece, from (0, 0), box 0..30 x 0..40, length 50.0\n"}) {
    // For the curve from (10,100) with controls (10,40) and (70,40), t = 0.5 gives y = 0.125·100 +
    // 0.375·40 + 0.375·40 + 0.125·100 = 55. That is the box's top, while the control points reach
    // y = 40.
    EXPECT_NE(svg.err.find(line), std::string::npos) << line << "\n" << svg.err;
  }
  // The single-piece shapes must say "1 piece", never "1 pieces".
  EXPECT_EQ(svg.err.find("1 pieces"), std::string::npos) << svg.err;
}

// Both the image folder and the --rects-json folder are missing beforehand. A successful run must
// create them and leave the files there.
TEST_F(ToolMessages, MissingOutputFoldersAreCreated) {
  const Outcome r = run(render("new/deeper/out.png",
                               {"--path", kPath, "--rects-json", path("other/new/chain.json")}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_regular_file(path("new/deeper/out.png")));
  EXPECT_TRUE(fs::is_regular_file(path("other/new/chain.json")));
}

TEST_F(ToolMessages, AMaskOfAnotherSizeOrOutsideThePictureGetsANote) {
  write("small.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128">
  <path d="M 3 4 L 35 6"/></svg>)");
  write("fits.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="24">
  <path d="M 3 4 L 35 6"/></svg>)");
  // Only frame 0 lies inside the picture. At frame 3 every x is at least 303, far past the width
  // of 40.
  write("away.json", R"({"keyframes": [
    {"frame": 0, "v": [[3, 4], [35, 6]], "c": false},
    {"frame": 3, "v": [[303, 4], [335, 6]], "c": false}]})");
  const std::string small = "boxwander: note: " + path("small.svg") +
                            " is 128 x 128, the layer is 40 x 24; its units are layer pixels\n";
  const std::string outside =
      "boxwander: note: the mask lies wholly outside the 40 x 24 picture; nothing is drawn\n";
  struct Case {
    std::vector<std::string> args;
    std::string says;  // the whole of stderr
  };
  const Case cases[] = {
      {{"--path", "@" + path("small.svg")}, small},
      {{"--path", "@" + path("small.svg") + "#1"}, small},
      {{"--path", "@" + path("small.svg"), "--frames", "0-3", "--jobs", "2"}, small},
      {{"--path", "@" + path("fits.svg")}, ""},
      // Placed on purpose: no word about the size, only where it went.
      {{"--path", "@" + path("small.svg"), "--mask-transform", "translate(2,3)"}, ""},
      {{"--path", "@" + path("fits.svg"), "--mask-transform", "translate(100,0)"}, outside},
      {{"--path", "M 42 -5 L 60 30"}, outside},
      // A margin: a sample just left of the picture truncates into it.
      {{"--path", "M -0.5 -0.5 L -0.5 30"}, ""},
      {{"--path", "M 0 -3.5 C 10 -3.5 30 -3.5 40 -3.5"}, outside},
      {{"--path", "@" + path("away.json"), "--frames", "0-3", "--jobs", "2"},
       "boxwander: note: the mask lies wholly outside the 40 x 24 picture in 3 of 4 frames "
       "(first 1); nothing is drawn there\n"},
      {{"--path", "@" + path("away.json"), "--frames", "3-5"}, outside},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args.back());
    // Any case with --frames writes a numbered sequence through "#". A single-frame case writes
    // one out.png.
    const bool range = std::find(c.args.begin(), c.args.end(), "--frames") != c.args.end();
    const Outcome r = run(render(range ? "r/f.#.png" : "out.png", c.args));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, c.says);
  }
  // The transform is missing its closing ')'. It must be refused with status 2 and a message that
  // begins with the --mask-transform prefix.
  const Outcome bad =
      run(render("out.png", {"--path", kPath, "--mask-transform", "translate(2,3"}));
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err.rfind("boxwander: --mask-transform: transform, offset ", 0), 0u) << bad.err;
}

// The hand-moved mask follows the rule in the comment. Vertex (3,4) becomes (3/2+2, 4/2+1) = (3.5,
// 3). Handle (0,12) only scales, to (0,6).
TEST_F(ToolMessages, AMaskTransformPlacesEveryFramesMaskAsTheSameMaskMovedByHand) {
  // translate(2,1) scale(0.5): x/2 + 2, y/2 + 1, on vertices and handles (handles scaled).
  write("move.json", R"({"keyframes": [
    {"frame": 0, "v": [[3, 4], [35, 6], [8, 20]], "o": [[0, 0], [0, 12], [0, 0]],
     "i": [[0, 0], [0, 0], [8, 0]], "c": false},
    {"frame": 2, "v": [[13, 4], [45, 16], [8, 40]], "o": [[0, 0], [0, -12], [0, 0]],
     "i": [[0, 0], [0, 0], [-8, 0]], "c": false}]})");
  write("moved.json", R"({"keyframes": [
    {"frame": 0, "v": [[3.5, 3], [19.5, 4], [6, 11]], "o": [[0, 0], [0, 6], [0, 0]],
     "i": [[0, 0], [0, 0], [4, 0]], "c": false},
    {"frame": 2, "v": [[8.5, 3], [24.5, 9], [6, 21]], "o": [[0, 0], [0, -6], [0, 0]],
     "i": [[0, 0], [0, 0], [-4, 0]], "c": false}]})");
  const std::vector<std::string> draw = {"--frames", "0-2", "--max-width",  "4",
                                         "--time",   "50",  "--on-original"};
  std::vector<std::string> placed = {"--path",           "@" + path("move.json"),
                                     "--mask-transform", "translate(2,1) scale(0.5)",
                                     "--jobs",           "2"};
  placed.insert(placed.end(), draw.begin(), draw.end());
  std::vector<std::string> byHand = {"--path", "@" + path("moved.json"), "--jobs", "1"};
  byHand.insert(byHand.end(), draw.begin(), draw.end());
  // The placed run uses two workers and the hand-moved run uses one. Equal frames therefore also
  // show that splitting the work does not change the mask. Frame 1 falls between the keyframes, so
  // an interpolated mask is compared as well.
  ASSERT_EQ(run(render("a/f.#.png", placed)).status, 0);
  ASSERT_EQ(run(render("b/f.#.png", byHand)).status, 0);
  for (const char* frame : {"0", "1", "2"}) {
    SCOPED_TRACE(frame);
    const Image a = ReadImage(path("a/f." + std::string(frame) + ".png"));
    // FirstDifference gives "" for equal images. A non-empty result against the untouched picture
    // shows the frame changed.
    EXPECT_NE(FirstDifference(a, Picture(PixelFormat::k8)), "");  // something was drawn
    EXPECT_EQ(FirstDifference(a, ReadImage(path("b/f." + std::string(frame) + ".png"))), "");
  }
}

// The estimate of the time left counts the frames' own times, not the time the workers
// took to start: a run whose start-up was long and whose frames are quick has little left.
TEST(ProgressEstimate, LeavesTheStartUpOut) {
  // open_memstream collects the bar's lines in memory. text and size are valid only after fclose,
  // and the buffer must then be freed.
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* stream = open_memstream(&text, &size);
  ASSERT_NE(stream, nullptr);
  {
    // The bar lives in its own scope, so it is gone before the stream is closed.
    ProgressBar bar(10, ProgressStyle::kLines, stream);
    bar.setWorkers(2);
    // The 300 ms sleep stands in for the workers' start-up, before any frame is reported.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the workers start
    // The third argument is the count of frames done. It appears as "(1/10)" in the line.
    bar.frameDone(0, 0.25, 1);
    bar.frameDone(1, 0.75, 2);
    // Down to one frame left: one worker has it.
    for (std::int32_t frame = 2; frame < 9; ++frame)
      bar.frameDone(frame, 0.5, frame + 1);
  }
  std::fclose(stream);
  const std::string lines(text, size);
  std::free(text);
  // 0.25 s a frame so far, 9 frames left on 2 workers: 1.1 s (not 0.3 s of start-up x 9).
  EXPECT_NE(lines.find("frame 0 done in 0.25s, 10% (1/10), about 1.1s left\n"), std::string::npos)
      << lines;
  // 0.5 s a frame, 8 left on 2 workers: 2.0 s.
  EXPECT_NE(lines.find("frame 1 done in 0.75s, 20% (2/10), about 2.0s left\n"), std::string::npos)
      << lines;
  // All nine times sum to 0.25 + 0.75 + 7 × 0.5 = 4.5 s, an average of 0.5 s. One frame is left
  // and only one worker can take it, so 0.5 × 1 / 1 = 0.5 s.
  EXPECT_NE(lines.find("frame 8 done in 0.50s, 90% (9/10), about 0.5s left\n"), std::string::npos)
      << lines;
}

}  // namespace
}  // namespace boxwander::cli
