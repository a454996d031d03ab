#pragma once

#include <string>

namespace boxwander::cli {

// Writes `dir`/controls.md: every control of the effect in a designer's words, with its
// option, unit, range and declared default, and a strip of pictures of each in
// `dir`/controls/<option>.png made through the module: the built-in scene with the control at
// three or four values and every other control at the scene's values (Mode over four Times,
// one row per mode). Refuses, naming the control, a strip whose pictures do not differ.
// Throws CliError.
void WriteControlsPage(const std::string& dir, const std::string& modulePath);

}  // namespace boxwander::cli
