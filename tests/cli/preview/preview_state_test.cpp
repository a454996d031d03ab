// The page's state as the server reads it: keyframed sliders and masks, the frame shown, the
// view; read back in the same form.
#include "cli/preview/preview_state.h"

#include <gtest/gtest.h>

#include "cli/common/cli_error.h"
#include "cli/controls/frame_list.h"
#include "cli/preview/control_bindings.h"

namespace boxwander::cli::preview {
namespace {

using nlohmann::json;

// Maps each control in kControls to its setting taken from a default ControlValues, so ParseState
// starts from values the body then overrides.
AnimatedControls Declared() {
  AnimatedControls declared;
  for (const Control& c : kControls)
    declared[c] = SettingOf(c, ControlValues{});
  return declared;
}

TEST(PreviewState, KeyframesOfSlidersAndMasksReadBackAsTheyCame) {
  const json body = json::parse(R"({
    "controls": {"max-width": [[3, 20], [9, 70]], "time": [[5, 40]], "seed": 12},
    "mask": {"keyframes": [
      {"frame": 2, "v": [[0, 0], [10, 5]], "i": [[0, 0], [0, 0]], "o": [[1, 2], [0, 0]], "c": false},
      {"frame": 8, "v": [[4, 0], [12, 9]], "i": [[0, 0], [0, 0]], "o": [[0, 0], [0, 0]], "c": false}]},
    "frame": 7, "downsample": 2, "view": "raw"})");
  // The frame list 0-9 is the range a posted frame must fall in, so frame 7 is accepted here and
  // frame 10 is refused in the next test.
  const PreviewState state = ParseState(body, Declared(), ParseFrameList("0-9"));
  EXPECT_EQ(state.frame, 7);
  EXPECT_EQ(state.view, DisplayView::kRaw);
  EXPECT_TRUE(state.mask.animated());
  // As the command line writes them, and as the render command evaluates them.
  EXPECT_EQ(TextOf(ControlOf(&ControlValues::max_width), state.controls), "20@3,70@9");
  EXPECT_EQ(TextOf(ControlOf(&ControlValues::time_fixed), state.controls), "40@5");
  // The max-width keyframes are 20 at frame 3 and 70 at frame 9, and frame 6 lies halfway between
  // them: 20 + (70 - 20) * 3 / 6 = 45.
  EXPECT_EQ(state.controls.at(6).max_width, 45);  // halfway
  const json back = StateJson(state);
  // The view is compared as the string "raw" that was posted.
  for (const char* key : {"controls", "mask", "frame", "downsample", "view"}) {
    if (std::string(key) == "controls") {
      // Only the three options the body sent are compared; any other controls in the read-back
      // JSON are not checked.
      for (const char* option : {"max-width", "time", "seed"})
        EXPECT_EQ(back[key][option], body[key][option]) << option;
    } else {
      EXPECT_EQ(back[key], body[key]) << key;
    }
  }
}

TEST(PreviewState, RefusesWhatTheCommandLineRefuses) {
  const json mask = json::parse(R"({"v": [[0, 0], [10, 5]], "c": false})");
  // Each case gives a valid mask, so the refusal comes from the one other field, and the message
  // need only contain the listed fragment.
  const struct {
    json body;
    const char* message;
  } bad[] = {
      {{{"mask", mask}, {"frame", 10}}, "frame: expected a whole frame of 0-9"},
      {{{"mask", mask}, {"frame", 2.5}}, "frame: expected a whole frame"},
      {{{"mask", mask}, {"controls", {{"max-width", json::parse("[[0, 1]]")}}}},
       "--max-width: 1 is out of range"},
      {{{"mask", mask}, {"controls", {{"time", json::parse("[[0, 10], [0, 20]]")}}}},
       "frame 0 has two keyframes"},
      {{{"mask", mask}, {"controls", {{"time", json::parse("[[0]]")}}}},
       "--time: expected a number or keyframes"},
      {{{"mask", json::parse(R"({"keyframes": [{"frame": 0, "v": [[0, 0]]},
                                               {"frame": 4, "v": [[0, 0], [1, 1]]}]})")}},
       "mask JSON: the keyframe at frame 4 has 2 vertices"},
      {{{"mask", mask}, {"view", "log"}}, "view: expected"},
  };
  for (const auto& b : bad) {
    try {
      ParseState(b.body, Declared(), ParseFrameList("0-9"));
      // Reached only if ParseState returned; an exception other than CliError would escape the
      // loop and fail the test.
      ADD_FAILURE() << "accepted " << b.body.dump();
    } catch (const CliError& e) {
      EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace boxwander::cli::preview
