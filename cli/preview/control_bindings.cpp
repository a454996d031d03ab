/*
 * Links the preview's controls to text and host values through one AnimatedControls table.
 * ApplyText and FillUnset write it; TextOf and HostValueOf read it through Set, which throws for
 * an unset control, so every control must be set, as FillUnset does, before either reader.
 */
#include "cli/preview/control_bindings.h"

#include <stdexcept>

#include "cli/common/cli_error.h"
#include "cli/common/number_text.h"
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
  controls[control] = ParseSetting(control, text);
}

void FillUnset(AnimatedControls& controls, const AnimatedControls& declared) {
  for (const Control& control : kControls) {
    if (!controls[control]) {
      // When declared leaves it unset too, the control stays unset.
      controls[control] = declared[control];
    }
  }
}

bool Keyed(const Track& track) {
  // front() needs at least one key; a single key at frame 0 is written as a plain value.
  return track.keys().size() > 1 || track.keys().front().frame != 0;
}

std::string TextOf(const Control& control, const AnimatedControls& controls) {
  const Setting& setting = Set(control, controls);
  const Track* track = std::get_if<Track>(&setting);
  if (track == nullptr || !Keyed(*track)) {
    return SettingText(control, setting);
  }
  std::string text;
  for (const Keyframe& key : track->keys()) {
    // Keys are joined by commas, each its value's ShortestText, '@' and the frame.
    text += (text.empty() ? "" : ",") + ShortestText(key.value) + "@" + std::to_string(key.frame);
  }
  return text;
}

minihost::ParamValue HostValueOf(const Control& control, const AnimatedControls& controls) {
  AnimatedControls one;
  // The setting is copied alone into a fresh table for minihost::HostValueOf.
  one[control] = Set(control, controls);
  return minihost::HostValueOf(one.at(0), control.field);
}

}  // namespace boxwander::cli::preview
