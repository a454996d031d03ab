#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "validate/check.h"
#include "validate/tool/arguments.h"

namespace boxwander::validate {

// What differs between the front ends that run the validator.
struct FrontEnd {
  // How the program is called on a command line, for replay commands and error lines:
  // "boxwander validate", "boxwander-validate".
  std::string program;
  // What starts this program again for one check: {self} or {self, "validate"}.
  std::vector<std::string> childCommand;
  // The module beside the program; throws std::exception with one line when there is none.
  std::function<std::string()> defaultModule;
  // Writes a file whole; throws std::exception with one line.
  std::function<void(const std::string& path, std::string_view bytes)> writeFile;
};

// Runs `validate` on `checks` as asked and prints the report: the exit status, 0 when nothing
// failed or crashed, 1 when something did, 2 when the command line cannot run (no such
// module, a bad --only pattern, no check selected, the JSON report cannot be written).
int RunValidate(const ValidateArguments& arguments, const FrontEnd& frontEnd,
                const std::vector<Check>& checks);

// A whole program around RunValidate for `checks`: parses the command line (the options of
// AddValidateOptions), runs itself again for each check, finds the module beside itself.
int ValidateProgramMain(int argc, char** argv, const std::vector<Check>& checks);

}  // namespace boxwander::validate
