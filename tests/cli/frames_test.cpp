// Frame lists, frame-number fields in names, exit statuses, --version and the CPUs the
// tool takes, through the real program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "cli/io/image_io.h"
#include "tests/cli/tool_fixture.h"

namespace boxwander::cli {
namespace {

const std::vector<std::string> kChain = {"--max-width",   "6",      "--time", "0@1,100@5",
                                         "--on-original", "--quiet"};

std::set<std::string> FilesIn(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    names.insert(entry.path().filename().string());
  return names;
}

// Frames 1, 3 and 5 of a shot: an image sequence named with @ runs, a mask file per frame
// named with # runs, outputs and chains named with %04d, shared among two workers. Only the
// listed frames are read (frames 2 and 4 have no files) and written, each as that frame
// rendered alone.
TEST_F(Tool, AFrameListWithAStepRendersItsFramesIntoNamesOfEveryForm) {
  for (const int frame : {1, 3, 5}) {
    Image picture = Picture(PixelFormat::k8);
    for (std::int64_t i = 0; i < frame * 60; ++i)
      picture.pixels<Pixel8>()[i] = {255, 40, static_cast<std::uint8_t>(frame * 40), 200};
    WriteImage(path("in.000" + std::to_string(frame) + ".png"), picture);
    std::ofstream(path("mask.0" + std::to_string(frame) + ".json"))
        << R"({"v":[[2,3],[37,)" << 3 + frame * 3 << R"(],[20,22]],"c":false})";
  }
  std::vector<std::string> args = {"render",       path("in.@@@@.png"),
                                   "-o",           path("out/f.%04d.png"),
                                   "--path",       "@" + path("mask.##.json"),
                                   "--rects-json", path("out/chain.####.json"),
                                   "--frames",     "1-5x2",
                                   "--jobs",       "2"};
  args.insert(args.end(), kChain.begin(), kChain.end());
  const Outcome r = run(args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(FilesIn(dir_ / "out"),
            (std::set<std::string>{"f.0001.png", "f.0003.png", "f.0005.png", "chain.0001.json",
                                   "chain.0003.json", "chain.0005.json"}));
  for (const int frame : {1, 3, 5}) {
    SCOPED_TRACE(frame);
    const std::string n = std::to_string(frame);
    std::vector<std::string> alone = {
        "render", path("in.000" + n + ".png"),        "-o",       path("alone.png"),
        "--path", "@" + path("mask.0" + n + ".json"), "--frames", n};
    alone.insert(alone.end(), kChain.begin(), kChain.end());
    ASSERT_EQ(run(alone).status, 0);
    EXPECT_EQ(
        FirstDifference(ReadImage(path("out/f.000" + n + ".png")), ReadImage(path("alone.png"))),
        "");
    const auto chain = nlohmann::json::parse(test::ReadFile(path("out/chain.000" + n + ".json")));
    EXPECT_EQ(chain["frame"], frame);
  }
}

// A list renders in the order written, as the log shows it.
TEST_F(Tool, AFrameListRendersInTheOrderWritten) {
  WriteImage(path("in.png"), Picture(PixelFormat::k8));
  const Outcome r = run({"render", path("in.png"), "-o", path("f.@.png"), "--path", "M 2 3 L 37 9",
                         "--frames", "5,1,3", "--jobs", "1", "--progress", "lines"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto at = [&r](const char* line) { return r.err.find(line); };
  EXPECT_LT(at("frame 5 done"), at("frame 1 done")) << r.err;
  EXPECT_LT(at("frame 1 done"), at("frame 3 done")) << r.err;
  EXPECT_NE(at("frame 3 done"), std::string::npos) << r.err;
}

// 2: nothing ran, the command line (or a file or value it names) cannot be used as asked;
// 1: a frame failed once the run began.
TEST_F(Tool, ExitStatusesTellARefusedCommandLineFromAFailedFrame) {
  WriteImage(path("in.png"), Picture(PixelFormat::k8));
  std::ofstream(path("blocker")) << "a file, not a folder";
  // Names a writable folder allows but no picture can take: folders of their own.
  std::filesystem::create_directories(path("taken.png"));
  std::filesystem::create_directories(path("f.2.png"));
  const std::string in = path("in.png");
  const struct {
    std::vector<std::string> args;
    int status;
    std::string says;
  } cases[] = {
      {{"render", in, "-o", path("o.png"), "--path", "M 1 1 L 9 9", "--bogus"}, 2, "--bogus"},
      {{"render", in, "-o", path("o.png")}, 2, "--path is required"},
      {{"render", in, "-o", path("o.png"), "--path", "M 1 1 L 9 9", "--max-width", "1"},
       2,
       "--max-width: 1 is out of range 2..5000"},
      {{"render", in, "-o", path("o.png"), "--path", "M 1 1 L 9 9", "--jobs", "0"}, 2, "--jobs"},
      {{"render", in, "-o", path("f.#.png"), "--path", "M 1 1 L 9 9", "--frames", "1-9x0"},
       2,
       "--frames: the step of 1-9x0 must be 1 or more"},
      {{"render", in, "-o", path("f.#.png"), "--path", "M 1 1 L 9 9", "--frames", "1-3,2"},
       2,
       "--frames: frame 2 is listed twice"},
      {{"render", path("missing.png"), "-o", path("o.png"), "--path", "M 1 1 L 9 9"},
       2,
       "missing.png"},
      {{"render", in, "-o", path("o.png"), "--path", "@" + path("missing.json")},
       2,
       "missing.json"},
      {{"info", path("missing.so")}, 2, "missing.so"},
      {{"demo", "--jobs", "300"}, 2, "--jobs"},
      {{"demo", "--out", path("blocker/demo"), "-q"}, 2, "blocker"},
      {{"demo", "--controls", path("page"), "--module", path("missing.so")}, 2, "missing.so"},
      {{"preview", in, "--frames", "3-1"}, 2, "--frames: 3-1 runs backwards"},
      {{"frobnicate"}, 2, "A subcommand is required"},
      // The run began: the frame's output cannot be written.
      {{"render", in, "-o", path("taken.png"), "--path", "M 1 1 L 9 9"},
       1,
       "frame 0: " + path("taken.png")},
      {{"render", in, "-o", path("f.#.png"), "--path", "M 1 1 L 9 9", "--frames", "0-3", "--jobs",
        "2"},
       1,
       "frame 2: " + path("f.2.png")},
      // Before it: an output folder that cannot be made.
      {{"render", in, "-o", path("blocker/o.png"), "--path", "M 1 1 L 9 9"},
       2,
       path("blocker") + " is not a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

TEST_F(Tool, VersionNamesTheToolAndTheModuleOrSaysWhyTheModuleIsMissing) {
  const std::string out = path("version.txt");
  int status = test::Run({BOXWANDER_TOOL, "--version"}, {.outFile = out});
  EXPECT_EQ(status, 0);
  const std::string module = (fs::path(BOXWANDER_TOOL).parent_path() / "libboxwander.so").string();
  EXPECT_EQ(test::ReadFile(out),
            "boxwander " BOXWANDER_VERSION "\nmodule Boxwander 1.0.0 (build 1), " + module + "\n");
  // A copy of the tool alone: its own version still, and why the module's is not there.
  fs::copy_file(BOXWANDER_TOOL, path("boxwander"));
  status =
      test::Run({path("boxwander"), "--version"}, {.outFile = out, .errFile = path("err.txt")});
  EXPECT_EQ(status, 2);
  EXPECT_EQ(test::ReadFile(out), "boxwander " BOXWANDER_VERSION "\n");
  EXPECT_EQ(test::ReadFile(path("err.txt")), "boxwander: the module cannot be loaded: " +
                                                 path("libboxwander.so") + ": no such file\n");
}

// Without --jobs the tool runs as many workers as it has CPUs to run on, not the machine's.
TEST_F(Tool, WithoutJobsTheWorkersAreTheCpusTheToolMayRunOn) {
  if (test::Run({"taskset", "-c", "0", "true"}, {.searchPath = true}) != 0)
    GTEST_SKIP() << "taskset cannot run this test on CPU 0 here";
  WriteImage(path("in.png"), Picture(PixelFormat::k8));
  const std::vector<std::string> render = {BOXWANDER_TOOL,  "render", path("in.png"), "-o",
                                           path("f.#.png"), "--path", "M 2 3 L 37 9", "--frames",
                                           "0-3",           "-v",     "--quiet"};
  std::vector<std::string> one = {"taskset", "-c", "0"};
  one.insert(one.end(), render.begin(), render.end());
  Outcome r = test::RunKeepingStderr(one, path("err.txt"), true);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "boxwander: rendering 4 frames in this process (1 usable CPU)\n");
  if (test::Run({"taskset", "-c", "0,1", "true"}, {.searchPath = true}) == 0) {
    std::vector<std::string> two = {"taskset", "-c", "0,1"};
    two.insert(two.end(), render.begin(), render.end());
    r = test::RunKeepingStderr(two, path("err.txt"), true);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "boxwander: rendering 4 frames in 2 worker processes (2 usable CPUs)\n");
  }
}

}  // namespace
}  // namespace boxwander::cli
