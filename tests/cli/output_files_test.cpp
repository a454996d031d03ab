// What the tool writes, run as a process on real files: a full disk fails the frame in one
// line and keeps the previous file, temporaries cannot be hijacked through planted links,
// and outputs that would replace an input or each other are refused before any frame.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "cli/io/image_io.h"
#include "tests/cli/tool_fixture.h"

namespace boxwander::cli {
namespace {

const char kLongPath[] = "M 2 2 L 250 40 L 10 120 L 250 250";

// Noise in every channel: no format compresses it below the room left on the small disk.
Image Noise(PixelFormat format) {
  Image image(format, 256, 256);
  std::uint32_t state = 12345;
  const auto next = [&state] { return (state = state * 1664525u + 1013904223u) >> 24; };
  VisitFormat(format, [&]<class P>(PixelTag<P>) {
    for (std::int64_t i = 0; i < image.pixelCount(); ++i) {
      if constexpr (std::is_same_v<P, PixelFloat>) {
        image.pixels<P>()[i] = {1.0f, next() / 255.0f, next() / 255.0f, next() / 255.0f};
      } else {
        image.pixels<P>()[i] = {255, static_cast<std::uint8_t>(next()),
                                static_cast<std::uint8_t>(next()),
                                static_cast<std::uint8_t>(next())};
      }
    }
  });
  return image;
}

// A single '#' in the pattern becomes the frame number.
std::string FrameName(const std::string& pattern, int frame) {
  std::string name = pattern;
  return name.replace(name.find('#'), 1, std::to_string(frame));
}

std::set<std::string> Listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    names.insert(entry.path().filename().string());
  return names;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// A real file system of 1 MiB mounted in the test's folder (root only).
class FullDisk : public Tool {
 protected:
  void SetUp() override {
    Tool::SetUp();
    if (::geteuid() != 0)
      GTEST_SKIP() << "mounting a small tmpfs needs root; the full-disk cases did not run";
    disk_ = dir_ / "small";
    fs::create_directories(disk_);
    if (::mount("tmpfs", disk_.c_str(), "tmpfs", 0, "size=1m") != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno)
                   << "); the full-disk cases did not run";
    }
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) {
      EXPECT_EQ(::umount2(disk_.c_str(), MNT_DETACH), 0) << std::strerror(errno);
    }
    Tool::TearDown();
  }

  // Fills the disk until `room` bytes are left.
  void Fill(std::size_t room) const {
    const std::string filler = (disk_ / "filler").string();
    {
      std::ofstream out(filler, std::ios::binary);
      const std::string block(4096, 'x');
      while (out.write(block.data(), block.size()))
        ;
    }
    fs::resize_file(filler, fs::file_size(filler) - room);
  }

  fs::path disk_;
  bool mounted_ = false;
};

TEST_F(FullDisk, EveryFormatFailsInOneLineKeepingThePreviousFileAndNoTemporary) {
  WriteImage(path("in8.png"), Noise(PixelFormat::k8));
  WriteImage(path("inf.tif"), Noise(PixelFormat::kFloat));
  struct Case {
    const char* name;
    std::string input;
    std::string picture;  // the output picture's name; the chain JSON goes to the disk when
                          // it is outside
    bool json;
  };
  const fs::path elsewhere = dir_ / "elsewhere";
  const Case cases[] = {
      {"png", path("in8.png"), "f.#.png", false},
      {"jpeg", path("in8.png"), "f.#.jpg", false},
      {"tiff", path("in8.png"), "f.#.tif", false},
      {"half exr", path("in8.png"), "f.#.exr", false},
      {"float exr", path("inf.tif"), "f.#.exr", false},
      {"sgi, an encoder that writes a file of its own", path("in8.png"), "f.#.sgi", false},
      {"chain json", path("in8.png"), (elsewhere / "f.#.png").string(), true},
  };
  for (const Case& c : cases) {
    for (const bool range : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (range ? ", frames 0-3 in two workers" : ", one frame"));
      for (const auto& entry : fs::directory_iterator(disk_))
        fs::remove_all(entry.path());
      fs::remove_all(elsewhere);
      const fs::path pattern = c.json ? disk_ / "r.#.json" : disk_ / c.picture;
      // The previous good file at the name of frame 1.
      const std::string previous = FrameName(pattern.string(), 1);
      if (c.json) {
        std::ofstream(previous) << R"({"frame": 1})";
      } else {
        WriteImage(previous, Picture(PixelFormat::k8));
      }
      const std::string before = test::ReadFile(previous);
      Fill(8 << 10);
      const std::set<std::string> files = Listing(disk_);

      std::vector<std::string> args = {"render",
                                       c.input,
                                       "-o",
                                       c.json ? c.picture : pattern.string(),
                                       "--path",
                                       kLongPath,
                                       "--time",
                                       c.json ? "50" : "0",
                                       "--max-width",
                                       "2",
                                       "--on-original",
                                       "--quiet"};
      if (c.json) {
        args.push_back("--rects-json");
        args.push_back(pattern.string());
      }
      if (range) {
        args.insert(args.end(), {"--frames", "0-3", "--jobs", "2"});
      } else {
        args.insert(args.end(), {"--frames", "1"});
      }
      const Outcome r = run(args);
      EXPECT_NE(r.status, 0);
      // Each worker stops at its first frame: a line each, naming that frame's file.
      const std::vector<std::string> lines = Lines(r.err);
      ASSERT_FALSE(lines.empty());
      EXPECT_LE(lines.size(), range ? 2u : 1u) << r.err;
      for (const std::string& line : lines) {
        int frame = -1;
        EXPECT_EQ(std::sscanf(line.c_str(), "boxwander: frame %d: ", &frame), 1) << line;
        EXPECT_EQ(line, "boxwander: frame " + std::to_string(frame) + ": " +
                            FrameName(pattern.string(), frame) + ": No space left on device");
        EXPECT_EQ(frame, range ? frame : 1);
      }
      EXPECT_EQ(test::ReadFile(previous), before);
      EXPECT_EQ(Listing(disk_), files);  // nothing new: no temporary, no partial frame
    }
  }
}

TEST_F(Tool, PlantedLinksAtTemporaryNamesAreNeverWrittenThrough) {
  WriteImage(path("in.png"), Picture(PixelFormat::k8));
  std::ofstream(path("victim.txt")) << "the victim's own text\n";
  std::ofstream(path("other-victim.txt")) << "another victim\n";
  // The names the temporaries once had: .STEM.partial-PID.EXT and .NAME.partial-PID, with
  // the PID of the shell that becomes the tool. And the output itself a link: the link is
  // replaced by the picture, its target is untouched.
  fs::create_symlink(path("other-victim.txt"), path("out.png"));
  const std::string script =
      "umask 027; ln -s victim.txt .out.partial-$$.png && ln -s victim.txt .chain.json.partial-$$ "
      "&& exec " +
      std::string(BOXWANDER_TOOL) +
      " render in.png -o out.png --rects-json chain.json --path 'M 3 4 L 35 6' --quiet";
  const int status =
      test::Run({"/bin/sh", "-c", script},
                {.outFile = "/dev/null", .errFile = path("err.txt"), .workDir = dir_.string()});
  ASSERT_EQ(status, 0) << test::ReadFile(path("err.txt"));
  EXPECT_EQ(test::ReadFile(path("victim.txt")), "the victim's own text\n");
  EXPECT_EQ(test::ReadFile(path("other-victim.txt")), "another victim\n");
  EXPECT_FALSE(fs::is_symlink(path("out.png")));
  EXPECT_EQ(ReadImage(path("out.png")).width(), 40);
  EXPECT_TRUE(test::ReadFile(path("chain.json")).starts_with("{"));
  // The permissions a file created by the tool directly would have had under the umask.
  for (const char* name : {"out.png", "chain.json"}) {
    EXPECT_EQ(fs::status(path(name)).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
        << name;
  }
  // The planted links are left as they were, and nothing else is there.
  std::size_t links = 0;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    if (fs::is_symlink(entry.symlink_status())) {
      ++links;
      EXPECT_EQ(fs::read_symlink(entry.path()), "victim.txt");
    }
  }
  EXPECT_EQ(links, 2u);
  EXPECT_EQ(Listing(dir_).size(), 8u);  // in, two victims, out, chain, two links, err
}

TEST_F(Tool, OutputsThatAreAnInputOrEachOtherAreRefusedBeforeAnyFrame) {
  WriteImage(path("in.png"), Picture(PixelFormat::k8));
  WriteImage(path("in.0.png"), Picture(PixelFormat::k8));
  WriteImage(path("in.1.png"), Picture(PixelFormat::k8));
  const std::string mask = R"({"v":[[3,4],[35,6]],"c":false})";
  std::ofstream(path("m.json")) << mask;
  std::ofstream(path("m.0.json")) << mask;
  std::ofstream(path("m.1.json")) << mask;
  std::ofstream(path("shape.svg"))
      << R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="24">)"
      << R"(<path d="M 3 4 L 35 6"/></svg>)";
  fs::copy_file(fs::path(BOXWANDER_TOOL).parent_path() / "libboxwander.so", path("module.so"));
  fs::create_hard_link(path("m.json"), path("hard.json"));
  fs::create_symlink(path("in.png"), path("f.1.png"));
  fs::create_directories(dir_ / "sub");
  // Every file's name and a hash of its bytes.
  const auto snapshot = [&] {
    std::map<std::string, std::size_t> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir_))
      if (entry.is_regular_file() && entry.path().filename() != "stderr.txt")
        files[entry.path().string()] = std::hash<std::string>()(test::ReadFile(entry.path()));
    return files;
  };
  const auto before = snapshot();

  struct Case {
    std::vector<std::string> args;  // after INPUT
    std::string says;
  };
  const std::string in = path("in.png");
  const std::vector<std::string> draw = {"--module", path("module.so")};
  const Case cases[] = {
      {{"-o", path("out.png"), "--rects-json", in},
       "--rects-json " + in + " is also the input picture"},
      {{"-o", path("out.png"), "--rects-json", path("sub/../out.png")},
       "--rects-json " + path("sub/../out.png") + " is also the output picture"},
      {{"-o", path("o.#.png"), "--rects-json", path("o.#.png"), "--frames", "0-1"},
       "--rects-json " + path("o.0.png") + " is also the output picture of frame 0"},
      // A link among the frames' names leads to the input.
      {{"-o", path("f.#.png"), "--frames", "0-2"},
       "-o/--output " + path("f.1.png") + " is also the input picture"},
      {{"-o", path("out.png"), "--rects-json", path("hard.json"), "--path", "@" + path("m.json")},
       "--rects-json " + path("hard.json") + " is also the mask file"},
      {{"-o", path("out.#.png"), "--rects-json", path("m.#.json"), "--frames", "0-1", "--path",
        "@" + path("m.#.json")},
       "--rects-json " + path("m.0.json") + " is also the mask file of frame 0"},
      {{"-o", path("out.png"), "--rects-json", path("shape.svg"), "--path",
        "@" + path("shape.svg") + "#:1"},
       "--rects-json " + path("shape.svg") + " is also the mask file"},
      {{"-o", path("out.png"), "--rects-json", path("module.so")},
       "--rects-json " + path("module.so") + " is also the module"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    std::vector<std::string> args = {"render", in};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), draw.begin(), draw.end());
    if (std::find(args.begin(), args.end(), "--path") == args.end())
      args.insert(args.end(), {"--path", "M 3 4 L 35 6"});
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "boxwander: " + c.says + "\n");
    EXPECT_EQ(snapshot(), before);
  }
  // A sequence may not write its frames over its own inputs.
  const Outcome seq = run({"render", path("in.#.png"), "-o", path("in.#.png"), "--frames", "0-1",
                           "--path", "M 3 4 L 35 6", "--module", path("module.so")});
  EXPECT_EQ(seq.err, "boxwander: -o/--output " + path("in.0.png") +
                         " is also the input picture of frame 0\n");
  EXPECT_EQ(snapshot(), before);

  // The one picture output of a single frame replaces its own input, as an edit in place.
  const Outcome edit = run({"render", in, "-o", in, "--path", "M 3 4 L 35 6", "--time", "60"});
  ASSERT_EQ(edit.status, 0) << edit.err;
  EXPECT_NE(FirstDifference(ReadImage(in), Picture(PixelFormat::k8)), "");
}

}  // namespace
}  // namespace boxwander::cli
