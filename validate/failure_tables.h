#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "minihost/fault_plan.h"
#include "validate/command_judge.h"

namespace boxwander::validate {

// The error a failing host operation answers in the fault checks: a code of the host's own,
// which the module must pass on unchanged where it passes codes on.
inline constexpr PF_Err kFailingHostCode = 77;

// What a command must do when one call of a host operation fails.
struct Expected {
  ExpectedAnswer answer;
  // The command carries on as if nothing failed (a release's answer, say): it is a success,
  // whose books render-books-balance judges, not the fault checks.
  bool shrugged = false;
  // Global setup declares its version and flags before anything can fail: they stand.
  bool declaresAsUsual = false;
};

// The failure tables, per command: what a failing nth call of op makes the command answer
// (suite: the name of the suite a failing AcquireSuite was asked for). nullopt: the tables
// say nothing of that call in that command (a handle the tables do not name, say).
using FailureTable = std::optional<Expected> (*)(minihost::HostOp op, std::int64_t nth,
                                                 const std::string& suite);

// Commands that only take a suite or two through the suite cache: about, sequence setdown,
// the completely-general command.
std::optional<Expected> SuiteOnlyTable(minihost::HostOp op, std::int64_t nth,
                                       const std::string& suite);
std::optional<Expected> GlobalSetupTable(minihost::HostOp op, std::int64_t nth,
                                         const std::string& suite);
std::optional<Expected> ParamsSetupTable(minihost::HostOp op, std::int64_t nth,
                                         const std::string& suite);
// Sequence setup and resetup.
std::optional<Expected> SequenceSetupTable(minihost::HostOp op, std::int64_t nth,
                                           const std::string& suite);
// The UI update and the user's changed parameter.
std::optional<Expected> UpdateParamsUiTable(minihost::HostOp op, std::int64_t nth,
                                            const std::string& suite);
std::optional<Expected> SmartPreRenderTable(minihost::HostOp op, std::int64_t nth,
                                            const std::string& suite);
std::optional<Expected> SmartRenderTable(minihost::HostOp op, std::int64_t nth,
                                         const std::string& suite);

}  // namespace boxwander::validate
