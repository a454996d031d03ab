#pragma once

#include "cli/controls/controls.h"
#include "minihost/host_time.h"
#include "minihost/param_store.h"

namespace boxwander::cli {

// The parameter type a control of this kind must have.
PF_ParamType HostTypeOf(ControlKind kind) noexcept;

// Where the parameters the tool sets are among those the module declared: the mask's Path
// and every control of the table, each found by its name, as a host finds what it shows.
struct ParamBinding {
  PF_ParamIndex path = -1;
  PerControl<PF_ParamIndex> controls;
};

// Throws CliError when a parameter is missing or not of the type the tool sets.
ParamBinding BindParams(const minihost::ParamStore& params);

// The values the host holds for the bound parameters at time.
ControlValues ValuesAt(const minihost::ParamStore& params, const ParamBinding& binding,
                       const minihost::HostTime& time);

}  // namespace boxwander::cli
