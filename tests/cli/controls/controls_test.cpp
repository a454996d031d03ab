/*
 * Tests the command-line controls. Keyframe tracks parsed by ParseTrack are evaluated per frame,
 * and settings parsed by ParseSetting are stored per row in AnimatedControls. The tests check the
 * ControlValues those rows produce for the module: defaults, fixed-point conversion, rounding and
 * frame interpolation. They also check the error messages for out-of-range values and bad syntax,
 * and the parsing of colour and choice text. Row looks options up in the tool's own table, so each
 * test exercises the rows the tool uses.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "cli/common/cli_error.h"
#include "cli/controls/controls.h"
#include "cli/controls/keyframes.h"
#include "tests/cli/failure_of.h"

namespace boxwander::cli {
namespace {

// The table's row for an option.
const Control& Row(std::string_view option) {
  const Control* control = FindControl(option);
  if (control == nullptr) {
    // A missing row throws instead of returning null, so a wrong option name fails the test
    // loudly.
    throw std::logic_error(std::string("no control --") + std::string(option));
  }
  return *control;
}

TEST(Keyframes, LinearBetweenHeldOutside) {
  struct Case {
    const char* text;
    std::int32_t frame;
    double expected;
  };
  // Between keyframes the value is linear: "-1@4,1@8" at frame 7 is -1 + 2 * 3/4 = 0.5, and
  // "0@0,100@10,50@20" at 15 is 100 - 50 * 0.5 = 75.
  const Case cases[] = {
      {"12.5", -7, 12.5},           {"12.5", 1000, 12.5},          {"0@0,100@10", 5, 50},
      {"0@0,100@10", -3, 0},    // held before the first
      {"0@0,100@10", 20, 100},  // held after the last
      {"100@10,0@0", 5, 50},    // keyframes in any order
      {"0@0,100@10,50@20", 15, 75}, {"0@0,100@10,50@20", 10, 100}, {"-1@4,1@8", 7, 0.5},
      {"0.1@0,0.7@3", 3, 0.7},  // a keyframe's own value exactly, not 0.1 + 0.6
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.frame));
    // Doubles are compared exactly, so the last case needs the keyframe's own value and not a
    // value rebuilt by interpolation.
    EXPECT_EQ(ParseTrack(c.text).at(c.frame), c.expected);
  }
}

TEST(Controls, ValuesReachTheModuleAsTheHostStoresThem) {
  AnimatedControls controls;
  // Defaults are the module's own.
  const ControlValues initial = controls.at(0);
  // A default-constructed ControlValues carries the module's defaults, so before any setting at(0)
  // must equal it field by field.
  const ControlValues module;
  EXPECT_EQ(initial.time_fixed, module.time_fixed);
  EXPECT_EQ(initial.max_width, module.max_width);
  EXPECT_EQ(initial.min_width_fixed, module.min_width_fixed);
  EXPECT_EQ(initial.wh, module.wh);
  EXPECT_EQ(initial.wh_variance_fixed, module.wh_variance_fixed);
  EXPECT_EQ(initial.edge_thickness, module.edge_thickness);
  EXPECT_EQ(initial.edge_brightness, module.edge_brightness);
  EXPECT_EQ(initial.seed, module.seed);
  EXPECT_EQ(initial.edge_color, module.edge_color);

  // max-width runs from 2 to 5 over frames 0..2, giving 3.5 at frame 1. seed runs from 0 to 3 over
  // 4 frames, giving 0.75 at frame 1.
  for (const auto& [option, text] : {std::pair{"time", "0@0,100@47"},
                                     {"min-width", "33.3"},
                                     {"max-width", "2@0,5@2"},
                                     {"wh", "-0.37"},
                                     {"seed", "0@0,3@4"},
                                     {"invert", "true"}}) {
    controls[Row(option)] = ParseSetting(Row(option), text);
  }
  const ControlValues v = controls.at(1);
  EXPECT_EQ(v.time_fixed, 139438);        // 100/47 % = 139437.957.../65536
  EXPECT_EQ(v.min_width_fixed, 2182349);  // 33.3 % = 2182348.8/65536
  EXPECT_EQ(v.max_width, 4);              // 3.5 rounds half up
  EXPECT_EQ(v.wh, -0.37);                 // float sliders keep the double
  EXPECT_EQ(v.seed, 1);                   // 0.75
  EXPECT_EQ(v.invert, 1);
  // At frame 47, time sits on its last keyframe: 100% is exactly 100 << 16 = 6553600.
  EXPECT_EQ(controls.at(47).time_fixed, 100 << 16);
}

TEST(Controls, RefusesBadValuesNamingOptionAndRange) {
  struct Case {
    const char* option;
    const char* text;
    const char* message;  // the message, or its beginning
  };
  // Messages are matched as prefixes, so the syntax cases name only the start of the longer hint.
  // Range checks apply to every keyframe value, not just a constant.
  const Case cases[] = {
      {"time", "150", "--time: 150 is out of range 0..100"},
      {"time", "0@0,100.5@10", "--time: 100.5 is out of range 0..100"},
      {"time", "100.0000001", "--time: 100.0000001 is out of range 0..100"},
      {"max-width", "1", "--max-width: 1 is out of range 2..5000"},
      {"max-width", "50.5", "--max-width: 50.5 is not a whole number"},
      {"wh", "-1.5", "--wh: -1.5 is out of range -1..1"},
      {"seed", "50001", "--seed: 50001 is out of range 0..50000"},
      {"time", "abc", "--time: expected VALUE or VALUE@FRAME[,VALUE@FRAME...], found 'abc'"},
      {"time", "nan", "--time: expected VALUE"},
      {"time", "1e999", "--time: expected VALUE"},
      {"time", "0x10", "--time: expected VALUE"},
      {"time", "10@", "--time: expected VALUE"},
      {"time", "10@1.5", "--time: expected VALUE"},
      {"time", "50@0,20", "--time: expected VALUE"},
      {"time", "10@1,20@1", "--time: frame 1 has two keyframes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The lambda must fail; FailureOf returns the message that it fails with.
    const std::string message = FailureOf([&] { ParseSetting(Row(c.option), c.text); });
    EXPECT_TRUE(message.starts_with(c.message)) << message;
  }
}

TEST(Controls, ColoursAndChoices) {
  struct Case {
    const char* text;
    Pixel8 expected;
  };
  // Pixel8 is alpha, red, green, blue. #RRGGBB gets alpha 255, eight digits put alpha first, and
  // the comma form takes alpha as an optional last field.
  const Case good[] = {
      {"#FF8000", {255, 255, 128, 0}},
      {"#80ff8000", {128, 255, 128, 0}},
      {"10,20,30", {255, 10, 20, 30}},
      {"10,20,30,40", {40, 10, 20, 30}},  // alpha last in this form
  };
  for (const Case& c : good) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(std::get<Pixel8>(ParseSetting(Row("edge-color"), c.text)), c.expected);
  }
  for (const char* bad :
       {"#FF80", "#GG8000", "FF8000", "10,20", "1,2,3,4,5", "10,,30", "", "10,20,300", "-1,0,0"}) {
    SCOPED_TRACE(bad);
    // rfind with position 0 returning 0 is a prefix test, the same as starts_with.
    EXPECT_EQ(FailureOf([&] { ParseSetting(Row("edge-color"), bad); }).rfind("--edge-color: ", 0),
              0u);
  }
}

TEST(Controls, ChoicesInAnyCaseAsTheHostNamesThem) {
  struct Case {
    const char* option;
    const char* text;
    std::int32_t expected;
  };
  // Matching ignores case and spaces, so the host's entry name "Discrete 1" is accepted as it
  // stands.
  const Case good[] = {
      {"mode", "continuous", kModeContinuous},
      {"mode", "Continuous", kModeContinuous},
      {"mode", "DISCRETE1", kModeDiscrete1},
      {"mode", "Discrete 1", kModeDiscrete1},
      {"mode", "discrete2", kModeDiscrete2},
      {"edge-mode", "Color", kEdgeModeColor},
      {"edge-mode", "BRIGHTNESS", kEdgeModeBrightness},
  };
  for (const Case& c : good) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(std::get<std::int32_t>(ParseSetting(Row(c.option), c.text)), c.expected);
  }
  // Only whole words are accepted: a bare prefix, extra digits or an underscore do not match.
  for (const char* bad : {"discrete", "discrete12", "discrete3", "", "continuous1", "discrete_1"}) {
    SCOPED_TRACE(bad);
    // The full message is compared and must echo the input in quotes.
    EXPECT_EQ(
        FailureOf([&] { ParseSetting(Row("mode"), bad); }),
        std::string("--mode: expected continuous, discrete1 or discrete2, found '") + bad + "'");
  }
}

}  // namespace
}  // namespace boxwander::cli
