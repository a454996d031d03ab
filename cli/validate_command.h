#pragma once

#include "validate/tool/arguments.h"

namespace boxwander::cli {

// `boxwander validate`: the validator on the module beside the tool (or the one named), each
// check in a child that is this tool again; the JSON report written as every file of the tool.
int RunValidateCommand(const validate::ValidateArguments& arguments);

}  // namespace boxwander::cli
