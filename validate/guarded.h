#pragma once

#include <exception>
#include <functional>
#include <string>
#include <utility>

#include "validate/check.h"

namespace boxwander::validate {

// A check body whose exceptions (a module that cannot be loaded, a setup the scene needed
// that failed) become a finding instead of ending the run.
inline std::function<void(CheckContext&)> Guarded(std::function<void(CheckContext&)> body) {
  return [body = std::move(body)](CheckContext& ctx) {
    try {
      body(ctx);
    } catch (const std::exception& e) {
      ctx.fail("the check's scene", "the module to load and set up", e.what());
    }
  };
}

}  // namespace boxwander::validate
