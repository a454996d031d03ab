/*
 * Checks the ways a mask is read. ParseMaskJson reads the host's exchange JSON, and
 * ParseMaskTrackJson reads keyframed tracks and interpolates them. LoadMaskShape takes inline path
 * data, or '@' followed by an .svg or .json file. Failures are captured as text through FailureOf
 * and matched only by substring, so the wording around the key phrase can change without breaking
 * the tests.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cli/common/cli_error.h"
#include "cli/paths/mask_json.h"
#include "cli/paths/path_source.h"
#include "tests/cli/failure_of.h"
#include "tests/common/temp_dir.h"

namespace boxwander::cli {
namespace {

using shapes::MaskShape;

TEST(MaskJson, ReadsTheHostsExchangeForm) {
  // Vertices are "v", in handles "i", out handles "o" and the closed flag "c", each list aligned
  // by index.
  const MaskShape full =
      ParseMaskJson(R"({"v":[[1,2],[3.5,4]],"i":[[0,0],[-1,0]],"o":[[2,0],[0,0]],"c":false})");
  // Each vertex reads as {position, in handle, out handle}.
  EXPECT_EQ(full, (MaskShape{{{{1, 2}, {0, 0}, {2, 0}}, {{3.5, 4}, {-1, 0}, {0, 0}}}, false}));
  // Handles left out are zero; a shape is closed unless it says otherwise.
  const MaskShape bare = ParseMaskJson(R"({"v":[[1,2],[3,4],[5,6]]})");
  EXPECT_EQ(bare, (MaskShape{{{{1, 2}, {}, {}}, {{3, 4}, {}, {}}, {{5, 6}, {}, {}}}, true}));
}

TEST(MaskJson, RefusesMalformedMasksWithTheReason) {
  struct Case {
    const char* json;
    const char* says;
  };
  // The first text is exactly 13 bytes long, which is why the message names byte 13. 1e400 is
  // beyond the range of a double.
  const Case cases[] = {
      {R"({"v":[[1,2]],)", "not valid JSON: the text ends after byte 13; expected"},
      {R"([[1,2]])", "expected an object"},
      {R"({"v":[[1,2]],"closed":true})", "unknown key \"closed\""},
      {R"({"i":[[1,2]]})", "missing \"v\""},
      {R"({"v":[]})", "no vertex"},
      {R"({"v":[[1,2],[3]]})", "\"v\"[1] is not a pair of numbers"},
      {R"({"v":[[1,"2"]]})", "\"v\"[0] is not a pair of numbers"},
      {R"({"v":[[1,2],[3,4]],"o":[[0,0]]})", "\"o\" has 1 entry, \"v\" has 2"},
      {R"({"v":[[1,2]],"c":1})", "\"c\" is not true or false"},
      {R"({"v":[[1e400,2]]})", "mask JSON: the number 1e400 is out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const std::string message = FailureOf([&] { ParseMaskJson(c.json); });
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
  }
}

TEST(MaskJson, KeyframesInterpolateVertexByVertexAndHoldOutside) {
  // The keyframes are given out of order (10 before 6); the track orders them by frame.
  const shapes::MaskTrack track = ParseMaskTrackJson(
      R"({"keyframes":[{"frame":10,"v":[[10,0],[4,4]],"i":[[0,0],[2,0]],"c":false},)"
      R"({"frame":6,"v":[[2,0],[4,8]],"o":[[4,0],[0,0]],"c":false}]})");
  EXPECT_TRUE(track.animated());
  // Frame 0 comes before the first key at 6, so the shape at frame 6 is held.
  EXPECT_EQ(track.at(0), (MaskShape{{{{2, 0}, {}, {4, 0}}, {{4, 8}, {}, {}}}, false}));
  // Frame 9 lies 3/4 of the way from 6 to 10. The first vertex's x is 2 + 0.75 * 8 = 8 and its out
  // handle 4 - 0.75 * 4 = 1. The second vertex's y is 8 - 0.75 * 4 = 5 and its in handle 0.75 * 2
  // = 1.5.
  EXPECT_EQ(track.at(9), (MaskShape{{{{8, 0}, {}, {1, 0}}, {{4, 5}, {1.5, 0}, {}}}, false}));
  // After the last key, its shape is held for every later frame.
  EXPECT_EQ(track.at(10), track.at(99));
  // A plain mask is one for every frame.
  EXPECT_FALSE(ParseMaskTrackJson(R"({"v":[[1,2]]})").animated());

  struct Case {
    const char* json;
    const char* says;
  };
  // Frames must be whole numbers that fit, and unique. Keyframes must agree in vertex count and in
  // whether they are closed; a keyframe without "c" counts as closed. A top-level "v" may not sit
  // beside "keyframes".
  const Case cases[] = {
      {R"({"keyframes":[]})", "not a list of keyframes"},
      {R"({"keyframes":[{"v":[[1,2]]}]})", "\"keyframes\"[0] has no \"frame\""},
      {R"({"keyframes":[{"frame":1.5,"v":[[1,2]]}]})", "not a whole frame number"},
      {R"({"keyframes":[{"frame":18446744073709551615,"v":[[1,2]]}]})", "not a whole frame"},
      {R"({"keyframes":[{"frame":1,"v":[[1,2]],"x":0}]})", "unknown key \"x\""},
      {R"({"keyframes":[{"frame":1,"v":[[1,2]]},{"frame":1,"v":[[1,2]]}]})", "two keyframes"},
      {R"({"keyframes":[{"frame":0,"v":[[1,2]]},{"frame":3,"v":[[1,2],[3,4]]}]})",
       "the keyframe at frame 3 has 2 vertices, the one at frame 0 has 1"},
      {R"({"keyframes":[{"frame":0,"v":[[1,2]]},{"frame":3,"v":[[1,2]],"c":false}]})",
       "the keyframe at frame 3 is open"},
      {R"({"keyframes":[{"frame":0,"v":[[1,2]]}],"v":[[1,2]]})", "stands alone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const std::string message = FailureOf([&] { ParseMaskTrackJson(c.json); });
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
  }
}

class PathSourceFiles : public test::TempDirTest {
 protected:
  // Returns the full path, ready to be put after '@'.
  std::string write(const std::string& name, const std::string& text) {
    const auto path = dir_ / name;
    std::ofstream(path) << text;
    return path.string();
  }
};

TEST_F(PathSourceFiles, ReadsDataSvgAndJsonAndNamesTheCulprit) {
  const MaskShape line{{{{0, 0}, {}, {}}, {{10, 0}, {}, {}}}, false};
  EXPECT_EQ(LoadMaskShape("M 0 0 H 10"), line);
  // The extension is matched regardless of case.
  EXPECT_EQ(LoadMaskShape("@" + write("a.SVG", "<svg><path d='M 0 0 H 10'/></svg>")), line);
  EXPECT_EQ(LoadMaskShape("@" + write("a.json", R"({"v":[[0,0],[10,0]],"c":false})")), line);
  // A pick follows the last '#' after the .svg name; a file name may hold a '#' itself.
  const std::string two = write("two#1.svg", "<svg><path d='M 5 5 H 9 M 0 0 H 10'/></svg>");
  std::string note;
  // The file's own name holds a '#', and only the last '#' starts the pick. Picking the second
  // subpath explicitly leaves the note empty.
  EXPECT_EQ(LoadMaskShape("@" + two + "#:2", &note), line);
  EXPECT_EQ(note, "");
  // Without a pick, the first subpath is taken and the note says so, naming the file.
  EXPECT_EQ(LoadMaskShape("@" + two, &note).vertices[0].position, (shapes::ShapePoint{5, 5}));
  EXPECT_NE(note.find(two + ": took subpath 1 of 2"), std::string::npos) << note;
  // Data that only moves draws nothing: a single vertex, as a one-vertex JSON mask.
  EXPECT_EQ(LoadMaskShape("M 3 3"), (MaskShape{{{{3, 3}, {}, {}}}, false}));

  struct Case {
    std::string argument;
    std::string says;
  };
  const std::string badSvg = write("bad.svg", "<svg><path d='M 0 0 L 5'/></svg>");
  std::filesystem::create_directory(dir_ / "sub.json");
  // "M 0 0 L 5" is 9 characters long, so the missing y is reported at offset 9, its end.
  const Case cases[] = {
      {"M 0 0 L 5", "offset 9"},
      {"M 0 0 L 5 5 M 1 1 L 2 2", "2 subpaths"},
      {"@" + badSvg, badSvg + ": <path> (line 1): path data, offset 9"},
      {"@" + write("mask.txt", "M 0 0"), ".svg or a .json"},
      {"@" + two + "#:3", two + ": <path> (line 1) has 2 subpaths"},
      {"@" + (dir_ / "a.json#x").string(), ".svg or a .json"},
      {"@" + (dir_ / "missing.json").string(), "missing.json: cannot open"},
      {"@" + dir_.string() + "/sub.json", "is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    const std::string message = FailureOf([&] { LoadMaskShape(c.argument); });
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace boxwander::cli
