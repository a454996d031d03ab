/*
 * Turns the given controls into warning lines for an edge control that the Edge Mode in force
 * leaves without effect. The option names and the color mode's word come from the control table.
 */
#include "cli/controls/unused_controls.h"

#include <variant>

#include "draw/choices.h"

namespace boxwander::cli {

std::vector<std::string> UnusedControlWarnings(const AnimatedControls& given) {
  const Control& mode = ControlOf(&ControlValues::edge_mode);
  const Control& color = ControlOf(&ControlValues::edge_color);
  const Control& brightness = ControlOf(&ControlValues::edge_brightness);
  const std::optional<Setting>& chosen = given[mode];
  // An unset Edge Mode falls back to a default-constructed ControlValues, so an absent option
  // counts as the value the struct declares.
  const bool colorMode =
      (chosen ? std::get<std::int32_t>(*chosen) : ControlValues{}.edge_mode) == kEdgeModeColor;
  const std::string colorWord = SettingText(mode, Setting{std::int32_t{kEdgeModeColor}});
  std::vector<std::string> lines;
  if (given[color] && !colorMode) {
    lines.push_back(std::string("--") + color.option + " has no effect unless --" + mode.option +
                    " is " + colorWord);
  }
  if (given[brightness] && colorMode) {
    lines.push_back(std::string("--") + brightness.option + " has no effect with --" + mode.option +
                    " " + colorWord);
  }
  return lines;
}

}  // namespace boxwander::cli
