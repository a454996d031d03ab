/*
 * Runs the validator's shared front end as `boxwander validate`: checks run in child processes
 * that re-run this executable with "validate", the default module is looked up when none is named,
 * and reports go through the tool's whole-file writer.
 */
#include "cli/validate_command.h"

#include "cli/common/whole_file.h"
#include "cli/module_session.h"
#include "validate/tool/child_process.h"
#include "validate/tool/validate_main.h"

namespace boxwander::cli {

int RunValidateCommand(const validate::ValidateArguments& arguments) {
  validate::FrontEnd frontEnd;
  frontEnd.program = "boxwander validate";
  frontEnd.childCommand = {validate::SelfPath(), "validate"};
  frontEnd.defaultModule = [] { return FindModule(""); };
  frontEnd.writeFile = WriteWholeFile;
  return validate::RunValidate(arguments, frontEnd, validate::AllChecks());
}

}  // namespace boxwander::cli
