#pragma once

#include <string>
#include <string_view>

#include "cli/controls/controls.h"
#include "minihost/param_store.h"

namespace boxwander::cli::preview {

// How the preview sets the controls of the tool's table: as the render command takes them,
// sliders with keyframes too; once it starts every control is set.

// Sets one control from its text as the option takes it on the command line. Throws
// CliError naming the option.
void ApplyText(const Control& control, std::string_view text, AnimatedControls& controls);

// Gives every control `controls` leaves unset the value it has in `declared`.
void FillUnset(AnimatedControls& controls, const AnimatedControls& declared);

// The control's value in the form the option takes it, a slider's keyframes as
// VALUE@FRAME,... The control must be set (see FillUnset); throws std::logic_error otherwise.
std::string TextOf(const Control& control, const AnimatedControls& controls);

// Whether a slider's track is written as keyframes: more than one, or one away from frame 0.
bool Keyed(const Track& track);

// The value the host stores for the parameter, as the module session hands it out; set
// as for TextOf.
minihost::ParamValue HostValueOf(const Control& control, const AnimatedControls& controls);

}  // namespace boxwander::cli::preview
