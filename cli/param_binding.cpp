/*
 * Binds the tool's settings to the parameters the module declared, by name, and reads them back at
 * a given time. BindParams looks up the Path parameter and then each control of kControls through
 * Find, checking its type against HostTypeOf; the indices it returns are what ValuesAt later asks
 * the store for at a host time, storing each value into a ControlValues. A binding belongs to the
 * store it was made from, so BindParams must run on that store before ValuesAt uses its result.
 */
#include "cli/param_binding.h"

#include <cstring>
#include <string>

#include "cli/common/cli_error.h"
#include "minihost/control_value.h"

namespace boxwander::cli {
namespace {

// The parameter that chooses the mask; the tool serves the mask itself.
constexpr char kPathName[] = "Path";

// Scans indices 1 through count(), so index 0 is never matched; the first parameter with the name
// wins, and if that one has the wrong type it throws instead of searching further.
PF_ParamIndex Find(const minihost::ParamStore& params, const char* name, PF_ParamType type) {
  for (PF_ParamIndex i = 1; i <= params.count(); ++i) {
    const PF_ParamDef& def = params.def(i);
    // Bounding strncmp by the name field's size compares a name that fills the whole field, even
    // without a terminator.
    if (std::strncmp(def.name, name, sizeof def.name) != 0) {
      continue;
    }
    if (def.param_type != type) {
      throw CliError(std::string("parameter \"") + name + "\" has type " +
                     std::to_string(def.param_type) + ", expected " + std::to_string(type));
    }
    return i;
  }
  throw CliError(std::string("the effect declares no parameter \"") + name + "\"");
}

}  // namespace

PF_ParamType HostTypeOf(ControlKind kind) noexcept {
  switch (kind) {
    case ControlKind::kFixed:
      return PF_Param_FIX_SLIDER;
    case ControlKind::kInteger:
      return PF_Param_SLIDER;
    case ControlKind::kFloat:
      return PF_Param_FLOAT_SLIDER;
    case ControlKind::kChoice:
      return PF_Param_POPUP;
    case ControlKind::kColor:
      return PF_Param_COLOR;
    case ControlKind::kSwitch:
      // kSwitch breaks out to the return below, giving a checkbox; a value outside the listed
      // kinds ends there too.
      break;
  }
  return PF_Param_CHECKBOX;
}

ParamBinding BindParams(const minihost::ParamStore& params) {
  ParamBinding binding;
  binding.path = Find(params, kPathName, PF_Param_PATH);
  for (const Control& control : kControls) {
    binding.controls[control] = Find(params, control.name, HostTypeOf(control.kind));
  }
  return binding;
}

ControlValues ValuesAt(const minihost::ParamStore& params, const ParamBinding& binding,
                       const minihost::HostTime& time) {
  ControlValues values;
  minihost::StoreHostValue(values, &ControlValues::path_id, params.valueAt(binding.path, time));
  for (const Control& control : kControls) {
    minihost::StoreHostValue(values, control.field,
                             params.valueAt(binding.controls[control], time));
  }
  return values;
}

}  // namespace boxwander::cli
