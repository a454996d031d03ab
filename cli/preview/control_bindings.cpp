#include "cli/preview/control_bindings.h"

#include <stdexcept>

#include "cli/common/cli_error.h"
#include "minihost/control_value.h"

namespace boxwander::cli::preview {
namespace {

// The setting of a control that must be set by now: the preview fills every control from
// the module's declaration when it starts.
const Setting& Set(const Control& control, const AnimatedControls& controls) {
  const std::optional<Setting>& setting = controls[control];
  if (!setting) {
    throw std::logic_error(std::string("--") + control.option + ": no value");
  }
  return *setting;
}

}  // namespace

void ApplyText(const Control& control, std::string_view text, AnimatedControls& controls) {
  Setting setting = ParseSetting(control, text);
  const Track* track = std::get_if<Track>(&setting);
  if (track != nullptr && (track->keys().size() != 1 || text.find('@') != std::string_view::npos)) {
    throw CliError(std::string("--") + control.option +
                   ": the preview takes one value, not keyframes");
  }
  controls[control] = std::move(setting);
}

void FillUnset(AnimatedControls& controls, const AnimatedControls& declared) {
  for (const Control& control : kControls) {
    if (!controls[control]) {
      controls[control] = declared[control];
    }
  }
}

std::string TextOf(const Control& control, const AnimatedControls& controls) {
  return SettingText(control, Set(control, controls));
}

minihost::ParamValue HostValueOf(const Control& control, const AnimatedControls& controls) {
  AnimatedControls one;
  one[control] = Set(control, controls);
  return minihost::HostValueOf(one.at(0), control.field);
}

}  // namespace boxwander::cli::preview
