#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "cli/controls/control_table.h"
#include "cli/controls/keyframes.h"
#include "draw/pixel.h"
#include "render/pre_render_data.h"

namespace boxwander::cli {

// "0..100" or "-1..1": a slider's range as the messages and the help show it.
std::string RangeText(const Control& control);

// One control as given: keyframes for a slider, in the control's own units; for the
// others the value as the host stores it (a choice's number from 1, a switch's 0 or 1, the
// colour).
using Setting = std::variant<Track, std::int32_t, Pixel8>;

// A control's value as its option takes it: a slider's value or keyframes, every value
// checked against the range (and, for integer sliders, to be whole); a choice's word; a
// colour as #RRGGBB, #AARRGGBB or r,g,b[,a] (0..255 each); a switch's "true" or "false".
// Throws CliError naming the option: "--time: 150 is out of range 0..100".
Setting ParseSetting(const Control& control, std::string_view text);

// The setting in the form the option takes it: a slider's value at frame 0 in its shortest
// exact form, the choice's word, "#aarrggbb", "true" or "false".
std::string SettingText(const Control& control, const Setting& setting);

// The setting of the value a record of control values holds for the control.
Setting SettingOf(const Control& control, const ControlValues& values);

// A slider's value as the host stores it (integer sliders and fixed point as their integer
// form: 16.16 for fixed point), rounding half up.
std::int32_t QuantiseToInt32(const Control& control, double value);

// The controls given, over time; values at a frame come out as the host stores them. A
// control not given keeps the value the module declared.
class AnimatedControls {
 public:
  std::optional<Setting>& operator[](const Control& control) noexcept { return given_[control]; }
  const std::optional<Setting>& operator[](const Control& control) const noexcept {
    return given_[control];
  }

  // The given controls at frame over `declared`, the values the module declared (by
  // default the record's own defaults, which a test holds equal to the declaration).
  // path_id is taken from `declared`: the host fills it in for the mask it supplies.
  ControlValues at(std::int32_t frame, const ControlValues& declared = {}) const;

 private:
  PerControl<std::optional<Setting>> given_;
};

// The control texts as typed on the command line: empty when not given, "true" for a
// switch given.
using ControlTexts = PerControl<std::string>;

}  // namespace boxwander::cli
