// render --check, run as a process on real files: a ready run is said in one line and
// nothing is written; each kind of problem is refused with its line and status, the same
// line and status as the render itself gives before any frame.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>

#include "cli/io/image_io.h"
#include "tests/cli/tool_fixture.h"

namespace boxwander::cli {
namespace {

const char kMask[] = R"({"v": [[2, 2], [30, 20], [5, 22]], "c": false})";

class RenderCheck : public Tool {
 protected:
  void SetUp() override {
    Tool::SetUp();
    // A five-frame shot: a sequence of pictures and a mask file per frame.
    for (const int frame : {1, 2, 3, 4, 5}) {
      WriteImage(path("plate." + std::to_string(frame) + ".png"), Picture(PixelFormat::k16));
      std::ofstream(path("roto." + std::to_string(frame) + ".json")) << kMask;
    }
  }
  void TearDown() override {
    if (mounted_) {
      EXPECT_EQ(::umount2(path("locked").c_str(), MNT_DETACH), 0) << std::strerror(errno);
    }
    Tool::TearDown();
  }

  // A folder no file can be made in: a read-only file system as root (whom permissions do
  // not stop), a folder without write permission otherwise.
  std::string LockedFolder() {
    const std::string locked = path("locked");
    fs::create_directories(locked);
    if (::geteuid() == 0) {
      if (::mount("tmpfs", locked.c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0)
        ADD_FAILURE() << "cannot mount a read-only tmpfs: " << std::strerror(errno);
      mounted_ = true;
    } else {
      fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    }
    return locked;
  }

  // The shot's command with `changes` in place of its arguments of the same option.
  std::vector<std::string> Shot(const std::vector<std::pair<std::string, std::string>>& changes) {
    std::vector<std::pair<std::string, std::string>> options = {
        {"-o", path("out/bw.#.png")},
        {"--path", "@" + path("roto.#.json")},
        {"--frames", "1-5"},
        {"--time", "0@1,100@5"},
    };
    for (const auto& [option, value] : changes) {
      bool found = false;
      for (auto& o : options) {
        if (o.first == option) {
          o.second = value;
          found = true;
        }
      }
      if (!found)
        options.emplace_back(option, value);
    }
    std::vector<std::string> args = {"render", path("plate.#.png")};
    for (const auto& [option, value] : options)
      args.insert(args.end(), {option, value});
    return args;
  }

  // Every name under the test's folder but what the tool said.
  std::set<std::string> Listing() const {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      if (entry.path().filename().string().rfind("said.", 0) != 0)
        names.insert(entry.path().string());
    }
    return names;
  }

  bool mounted_ = false;
};

TEST_F(RenderCheck, AReadyRunIsSaidInOneLineAndNothingIsWritten) {
  const std::set<std::string> before = Listing();
  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(std::string("jobs ") + jobs);
    std::vector<std::string> args = Shot({{"--jobs", jobs}, {"--rects-json", path("c/#.json")}});
    args.insert(args.begin(), BOXWANDER_TOOL);
    args.push_back("--check");
    const int status = test::Run(args, {.outFile = path("said.out"), .errFile = path("said.err")});
    const std::string out = test::ReadFile(path("said.out"));
    const std::string err = test::ReadFile(path("said.err"));
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(out, "checked 5 frames: inputs, masks and outputs are ready (40 x 24, 16-bit)\n");
    EXPECT_EQ(err, "");
    EXPECT_EQ(Listing(), before);  // no output, no folder made, no temporary
  }
}

TEST_F(RenderCheck, EachProblemIsRefusedWithItsLineAndStatusAsTheRenderRefusesIt) {
  std::ofstream(path("roto.3.json")) << R"({"v": [[2, 2], [30, 20])";
  fs::remove(path("plate.4.png"));
  std::ofstream(path("file")) << "not a folder";
  const std::string locked = LockedFolder();
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> changes;
    int status;
    std::string says;  // the whole of stderr
  };
  const Case cases[] = {
      {"a mask file missing",
       {{"--path", "@" + path("nothing.json")}, {"--frames", "1-2"}},
       2,
       "--path: " + path("nothing.json") + ": cannot open the file"},
      {"a frame's mask file malformed",
       {{"--frames", "1-3"}},
       2,
       "--path: " + path("roto.3.json") +
           ": mask JSON: not valid JSON: the text ends after byte 23; expected ']'"},
      {"a mask too long to walk",
       {{"--path", "M 9e15 5 L -9e15 5"}, {"--frames", "1-2"}},
       2,
       "--path: the mask path is too long to walk: piece 1 is 1.8e+16 pixels long"},
      {"an output no format writes", {{"-o", path("out/bw.#.xyz")}, {"--frames", "1-2"}}, 2, ""},
      {"a missing frame of the sequence",
       {{"--frames", "4-5"}},
       2,
       "input sequence: " + path("plate.4.png") + " (frame 4) is missing"},
      {"an output folder behind a file",
       {{"-o", path("file/out/bw.#.png")}, {"--frames", "1-2"}},
       2,
       "-o/--output " + path("file/out/bw.1.png") + ": " + path("file") + " is not a folder"},
      {"an output folder that cannot be written",
       {{"-o", locked + "/bw.#.png"}, {"--frames", "1-2"}},
       2,
       "-o/--output " + locked + "/bw.1.png: cannot write in " + locked + ": " +
           (::geteuid() == 0 ? "Read-only file system" : "Permission denied")},
      {"a chain JSON folder that cannot be made",
       {{"--rects-json", locked + "/new/#.json"}, {"--frames", "1-2"}},
       2,
       "--rects-json " + locked + "/new/1.json: cannot write in " + locked + ": " +
           (::geteuid() == 0 ? "Read-only file system" : "Permission denied")},
  };
  const std::set<std::string> before = Listing();
  for (const Case& c : cases) {
    for (const bool check : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (check ? ", --check" : ", render"));
      std::vector<std::string> args = Shot(c.changes);
      if (check)
        args.push_back("--check");
      const Outcome r = run(args);
      EXPECT_EQ(r.status, c.status) << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      EXPECT_EQ(r.err.rfind("boxwander: " + c.says, 0), 0u) << r.err;
      EXPECT_EQ(Listing(), before);
    }
  }
}

}  // namespace
}  // namespace boxwander::cli
