#pragma once

// What the tests that drive the loaded module through our host share: the validator's scene
// (controls as the host stores them, a mask path, small pictures) with the built module.

#include <memory>

#include "validate/scene.h"

namespace boxwander::test {

using minihost::Host;
using minihost::World;
using validate::DrawingControls;
using validate::kMaskId;
using validate::MarkedWorld;
using validate::SetControls;
using validate::TestPath;
using validate::TestPicture;

// The built module, loaded and set up (global, parameters, sequence, one UI update).
inline std::unique_ptr<Host> ReadyHost() {
  return validate::ReadyHost(BOXWANDER_MODULE_PATH);
}

}  // namespace boxwander::test
